// The file module's path handling on paths a script chooses: AppContainer's resolve and contains, and
// every file manager operation, in a scratch container with links planted to a folder outside it.
// Properties: nothing throws; what contains() accepts resolves inside the container; nothing outside
// the container changes, whatever the operations do inside it.
//
// Input: one operation a line. The line's first byte picks the operation, its second how the path
// begins (the documents folder, the container, a file address, relative, or as written); a tab splits
// the two paths of a move.
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    std::string root, home, outside;
};

void write(const std::string& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

const Scratch& scratch() {
    static const Scratch s = [] {
        std::string pattern = (fs::temp_directory_path() / "orvi-fuzz-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        Scratch made;
        made.root = fs::canonical(pattern).string();
        made.home = made.root + "/home";
        made.outside = made.root + "/outside";
        write(made.outside + "/secret", "secret");
        write(made.outside + "/dir/inner", "inner");
        write(made.outside + "/.secret.XXXXXX", "looks like a temporary file");
        return made;
    }();
    return s;
}

// Every entry below dir with its kind and content: what "unchanged" compares.
std::string snapshot(const std::string& dir) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        std::string line = it->path().string() + " " + std::to_string(static_cast<int>(status.type()));
        if (status.type() == fs::file_type::regular) {
            std::ifstream in(it->path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    return all;
}

// A fresh container with its ways out: links to the outside (absolute, relative, to the container's
// parent), a link inside, a loop and a dangling link.
void reset(const Scratch& s) {
    std::error_code ec;
    fs::remove_all(s.home, ec);
    fnd::AppContainer::setHome(s.home);
    const std::string docs = s.home + "/Documents";
    fs::create_symlink(s.outside, docs + "/out", ec);
    fs::create_symlink("../../outside", docs + "/rel", ec);
    fs::create_symlink(s.root, docs + "/up", ec);
    fs::create_symlink(s.home + "/Library", docs + "/in", ec);
    fs::create_symlink("loop", docs + "/loop", ec);
    fs::create_symlink(s.outside + "/missing", docs + "/dangling", ec);
    write(docs + "/file", "file");
    ::chdir(docs.c_str());
}

std::string pathFrom(const Scratch& s, char how, const std::string& rest) {
    switch (static_cast<unsigned char>(how) % 5) {
    case 0:
        return s.home + "/Documents/" + rest;
    case 1:
        return s.home + rest;
    case 2:
        return "file://" + s.home + "/" + rest;
    case 3:
        return rest; // relative to the documents folder
    default:
        return s.root + "/" + rest;
    }
}

void checkResolution(const Scratch& s, const std::string& path) {
    const std::string resolved = fnd::AppContainer::resolve(path);
    if (fnd::AppContainer::contains(path))
        FUZZ_CHECK(resolved == s.home || resolved.rfind(s.home + "/", 0) == 0, path + " -> " + resolved);
}

void run(const Scratch& s, const std::string& line) {
    if (line.size() < 2)
        return;
    const auto files = fnd::FileManager::defaultManager();
    const std::string rest = line.substr(2);
    const size_t tab = rest.find('\t');
    const std::string first = pathFrom(s, line[1], rest.substr(0, tab));
    const std::string second = tab == std::string::npos ? s.home + "/Documents/moved"
                                                        : pathFrom(s, line[1] / 5, rest.substr(tab + 1));
    checkResolution(s, first);
    fnd::Error error;
    bool isDirectory = false;
    switch (static_cast<unsigned char>(line[0]) % 10) {
    case 0:
        (void)files->fileExists(first, isDirectory);
        break;
    case 1:
        (void)files->createDirectory(first, true, &error);
        break;
    case 2:
        (void)files->createDirectory(first, false, &error);
        break;
    case 3:
        (void)files->writeFile(first, {'x'}, false, &error);
        break;
    case 4:
        (void)files->writeFile(first, {'y'}, true, &error);
        break;
    case 5:
        (void)files->readFile(first, &error);
        break;
    case 6:
        (void)files->removeItem(first, &error);
        break;
    case 7:
        checkResolution(s, second);
        (void)files->moveItem(first, second, &error);
        break;
    case 8:
        (void)files->enumerator(first);
        break;
    default:
        (void)files->removeInterruptedWrites(first);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Scratch& s = scratch();
    static const std::string before = snapshot(s.outside);
    reset(s);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        run(s, input.substr(start, end - start));
        start = end + 1;
    }
    FUZZ_CHECK(snapshot(s.outside) == before, "the folder outside the container changed");
    std::error_code ec;
    size_t beside = 0;
    for (fs::directory_iterator it(s.root, ec), end; !ec && it != end; it.increment(ec))
        ++beside;
    FUZZ_CHECK(beside == 2, "something was made beside the container");
    return 0;
}
