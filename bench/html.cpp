// cpz html on the sample issue, the whole command as a user runs it: every page, its
// pictures and its drawn figures written as a static site.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

static void BM_ExportSampleIssue(benchmark::State& state)
{
    // cpz and the built issue sit beside this program in the build directory
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string out = "/tmp/bench_html_" + std::to_string(::getpid());
    const std::string command = (build / "cpz").string() + " html " + (build / "issue").string() + " " + out;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("cpz html failed");
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_ExportSampleIssue)->Unit(benchmark::kMillisecond);
