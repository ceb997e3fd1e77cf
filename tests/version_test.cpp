// The banner's version is the system's own text; the packages take theirs from
// project(). The two must not drift apart.
#include <string>

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/program.h"

TEST(Version, BannerShowsTheProjectVersion) {
    const std::string titleLine = "Kestrune" + gbk("表达式计算器") + "  Ver" KESTRUNE_VERSION "\n";
    ProgramRun run = runProgram("");
    EXPECT_EQ(run.output.substr(0, titleLine.size()), titleLine);
}
