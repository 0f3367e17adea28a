/*
 * Writes PNG pictures of the rendered screen, either on request or, once a folder is set, after
 * each console command. One instance is shared, so the scale and folder that main sets from the
 * command line apply to every later picture. `command` reports to the console's stream, while
 * `afterCommand` sends failures to standard error only.
 */
#include "device/Screenshots.h"

#include "platform/render/ScreenRenderer.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

Screenshots& Screenshots::shared() {
    static Screenshots screenshots;
    return screenshots;
}

std::optional<double> Screenshots::parseScale(const std::string& text) {
    if (text == "1" || text == "2" || text == "3")
        return double(text[0] - '0');
    return std::nullopt;
}

bool Screenshots::setDirectory(const std::string& directory, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // An existing folder passes, but a plain file at that path fails `is_directory`.
    if (ec || !std::filesystem::is_directory(directory, ec)) {
        if (error)
            *error = "cannot make the folder " + directory + (ec ? ": " + ec.message() : "");
        return false;
    }
    m_directory = directory;
    return true;
}

void Screenshots::command(const std::string& arguments, std::ostream& out) {
    std::istringstream in(arguments);
    std::string word, file;
    // A `--scale` here affects only this picture; `m_scale` stays as it was.
    double scale = m_scale;
    while (in >> word) {
        if (word == "--scale") {
            std::string value;
            in >> value;
            auto parsed = parseScale(value);
            if (!parsed) {
                out << "error: screenshot: the scale is 1, 2 or 3\n";
                return;
            }
            scale = *parsed;
        } else if (file.empty()) {
            // The rest of the line is the file name, blanks included.
            std::string tail;
            // For "--scale 3 my shot.png", the word is "my" and the tail is " shot.png", so the
            // file is "my shot.png"; a later `--scale` becomes part of the name.
            std::getline(in, tail);
            file = word + tail;
        }
    }
    if (file.empty()) {
        out << "error: screenshot: no file given (screenshot [--scale N] FILE)\n";
        return;
    }
    // A folder that is not there yet is made, as for --screenshots.
    if (const auto folder = std::filesystem::path(file).parent_path(); !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder, ec)) {
            out << "error: screenshot: cannot make the folder " << folder.string()
                << (ec ? ": " + ec.message() : "") << "\n";
            return;
        }
    }
    std::string error;
    auto bitmap = ui::ScreenRenderer::renderScreen(scale);
    if (!bitmap.writePng(file, &error)) {
        out << "error: screenshot: " << error << "\n";
        return;
    }
    out << "screenshot " << file << " " << bitmap.width() << "x" << bitmap.height() << "\n";
}

void Screenshots::afterCommand(const std::string& line) {
    if (m_directory.empty())
        return;
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#' || command == "quit" || command == "exit")
        return;
    // Numbered in order, named after the command so that a listing reads like the session.
    std::string name;
    // For "tap 10 20" as the third picture, the name becomes "0003-tap.png".
    for (char c : command)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
            name += c;
    char number[16];
    // The counter is incremented first, so numbering starts at 0001.
    std::snprintf(number, sizeof number, "%04d", ++m_taken);
    auto path = (std::filesystem::path(m_directory) / (std::string(number) + "-" + name + ".png")).string();
    std::string error;
    if (!ui::ScreenRenderer::writeScreenshot(path, m_scale, &error))
        std::cerr << "orvitane: " << error << "\n";
}
