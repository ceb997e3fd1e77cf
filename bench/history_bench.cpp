// Wall time of the history file with its full 1,000 entries: loading it (what
// the start of an edited run pays), converting every entry into GBK (what a
// first search back through all of them pays), and adding a line (what the
// end of an edited run pays), with room left in the file and once it is full,
// when every line added replaces the file. The file is in $TMPDIR (/tmp
// unless set), as it would be on the disk of a user's home.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "console/posix/history.h"

namespace {

std::string folder;
std::string fullFile;  // 1,000 entries
std::string fileWithRoom;

// `count` lines as a user would have typed them: expressions of 3 to 26
// bytes, a tenth of them with Chinese in them, all different.
std::string entries(int count) {
    std::string file;
    for (int i = 0; i < count; i++) {
        std::string n = std::to_string(i);
        switch (i % 5) {
            case 0: file += "(1200+" + n + ")*12"; break;
            case 1: file += n + "/7"; break;
            case 2: file += "[" + n + "-4]*{5+6}/(7-" + n + ")+1000"; break;
            case 3: file += (i % 10 == 3 ? "\u4e00\u52a0" : "1+") + n; break;
            default: file += "-" + n + "*(-2)"; break;
        }
        file += "\n";
    }
    return file;
}

// Made new each time rather than cut and written over: the file system
// would write a file cut to nothing out to disk when it is closed.
void writeFresh(const std::string& path, const std::string& bytes) {
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) abort();
    close(fd);
}

void loadFull(benchmark::State& state) {
    for (auto _ : state) loadHistory(fullFile.c_str());
}

void loadFullAndConvertEveryEntry(benchmark::State& state) {
    for (auto _ : state) {
        loadHistory(fullFile.c_str());
        HistoryEntry entry;
        int32_t age = 0;
        while (findHistoryEntry(age, &entry)) age++;
        if (age != HISTORY_ENTRIES) abort();
    }
}

// Two lines in turn, so that each one added differs from the newest.
void addToFull(benchmark::State& state) {
    const std::string lines[] = {"(1200+345)*13", "(1200+345)*14"};
    int turn = 0;
    for (auto _ : state) {
        const std::string& line = lines[turn++ % 2];
        addToHistory(fullFile.c_str(), line.data(), static_cast<int32_t>(line.size()));
    }
}

// Into a file of 900 entries, made again each time outside the measure.
void addWithRoom(benchmark::State& state) {
    const std::string file = entries(900);
    const std::string line = "(1200+345)*13";
    for (auto _ : state) {
        state.PauseTiming();
        writeFresh(fileWithRoom, file);
        state.ResumeTiming();
        addToHistory(fileWithRoom.c_str(), line.data(), static_cast<int32_t>(line.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string base = std::filesystem::temp_directory_path().string() + "/kestrune-bench-XXXXXX";
    if (mkdtemp(base.data()) == nullptr) abort();
    folder = base;
    fullFile = folder + "/full";
    fileWithRoom = folder + "/with-room";
    writeFresh(fullFile, entries(HISTORY_ENTRIES));

    benchmark::RegisterBenchmark("load a full history", loadFull);
    benchmark::RegisterBenchmark("load it, then convert all 1000 entries", loadFullAndConvertEveryEntry);
    benchmark::RegisterBenchmark("add a line to a history with room", addWithRoom);
    benchmark::RegisterBenchmark("add a line to a full history", addToFull);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
