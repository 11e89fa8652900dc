// Opening a shelf of 50 issues headless: finding them in a folder (fifty copies of the
// sample issue's archive, each in a directory of its own), reading each one's entry (its
// directory, catalogue, page left and notes) and drawing the shelf's first screen with the
// title pictures of the issues it shows, on each adapter. The goal is under 200 ms.
// Run it from the build directory, where the sample issue is built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/toolkit/screen_testutil.h"
#include "platform/dos.h"
#include "platform/library.h"
#include "shell/shelf.h"

namespace fs = std::filesystem;

namespace {

constexpr int ShelfSize = 50;

// The folder of fifty issues, made once for the run and removed at its end.
struct ScratchFolder {
    std::string Path;
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

const std::string& ShelfFolder()
{
    static const ScratchFolder folder{[] {
        const fs::path dir = fs::temp_directory_path() / ("bench_shelf_" + std::to_string(getpid()));
        fs::remove_all(dir);
        for (int i = 0; i < ShelfSize; ++i) {
            const fs::path issue = dir / ("issue" + std::to_string(100 + i));
            fs::create_directories(issue);
            std::error_code ec;
            fs::copy_file("issue/20.cpz", issue / "20.cpz", ec);
            if (ec) return std::string();
        }
        return dir.string();
    }()};
    return folder.Path;
}

struct Adapter {
    const char* Name;
    AdapterKind Kind;
    int Mode;
};

void OpenShelf(benchmark::State& state, Adapter adapter)
{
    const std::string& folder = ShelfFolder();
    if (folder.empty()) return state.SkipWithError("run from the build directory, where issue/20.cpz is built");
    StartScreen(adapter.Kind, adapter.Mode);
    SetDosRoot(".");
    size_t shown = 0;
    for (auto _ : state) {
        std::vector<IssuePlace> places;
        std::string error;
        std::vector<std::string> problems;
        if (!FindIssuePlaces(folder, places, error)) return state.SkipWithError(error.c_str());
        OfferIssues(places, "", false, problems);
        DrawShelf();
        shown = ShelfEntries().size();
    }
    state.counters["issues"] = double(shown);
    ResetShelf();
    StopScreen();
}

BENCHMARK_CAPTURE(OpenShelf, vga, Adapter{"vga", AdapterKind::Vga, -1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenShelf, vgaV, Adapter{"vgaV", AdapterKind::Vga, VgaHi})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenShelf, ega, Adapter{"ega", AdapterKind::Ega, -1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenShelf, cga, Adapter{"cga", AdapterKind::Cga, -1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenShelf, hercules, Adapter{"hercules", AdapterKind::Hercules, -1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenShelf, pc3270, Adapter{"pc3270", AdapterKind::Pc3270, -1})->Unit(benchmark::kMillisecond);

}  // namespace
