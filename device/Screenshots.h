#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// Pictures of the device's screen as PNG files: one when the console asks ("screenshot FILE"), and,
// once a folder is set (the program's --screenshots DIR), a numbered one after every command, so that
// a session can be looked through afterwards. Main thread.
class Screenshots {
public:
    static Screenshots& shared();

    // "1", "2" or "3": the pixels a point.
    static std::optional<double> parseScale(const std::string& text);
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

    // The folder for the numbered pictures, made when missing; false (with the reason) when it cannot be.
    bool setDirectory(const std::string& directory, std::string* error = nullptr);

    // The console command's arguments, "[--scale N] FILE"; tells `out` what was written or what failed.
    void command(const std::string& arguments, std::ostream& out);
    // After a command line ran: the next numbered picture, when a folder is set. Blank lines,
    // comments and quit take none.
    void afterCommand(const std::string& line);

private:
    Screenshots() = default;

    double m_scale = 2;
    std::string m_directory;
    int m_taken = 0;
};
