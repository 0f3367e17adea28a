#include "tests/support/TempContainer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

void writeProgram(const std::string& path, const std::string& body) {
    support::TempContainer::write(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

} // namespace

// The console owns standard output: installing packages, apt's own lines included, writes to standard
// error. Stand-ins for dpkg-query (nothing installed), id (root) and apt-get take the real ones' place.
TEST(SetupScriptTest, InstallingPrintsNothingOnStandardOutput) {
    support::TempContainer container;
    const auto bin = container.root() + "/bin";
    writeProgram(bin + "/dpkg-query", "exit 1\n");
    writeProgram(bin + "/id", "echo 0\n");
    writeProgram(bin + "/apt-get", "echo \"apt-get $1 says this\"\n");
    const auto err = container.root() + "/stderr";
    std::string command = "PATH='" + bin + "':\"$PATH\" bash '" + std::string(ORVI_SOURCE_DIR) +
                          "/scripts/setup.sh' 2>'" + err + "'";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[4096];
    while (auto n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, "");
    auto said = support::TempContainer::read(err).value_or("");
    EXPECT_NE(said.find("setup: installing build-essential"), std::string::npos) << said;
    EXPECT_NE(said.find("apt-get update says this"), std::string::npos) << said;
    EXPECT_NE(said.find("apt-get install says this"), std::string::npos) << said;
}
