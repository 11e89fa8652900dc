/*
 * Keeps the window's settings as a text file of names and values. One table drives both
 * directions: reading checks each line against its names and ranges, and writing prints its rows
 * in order. Reading changes only what valid lines mention, so the caller's record must already
 * hold the defaults. An empty path makes writing give up before it touches the disk.
 */
#include "platform/windowsettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/install.h"

namespace {

// The settings as names and the ranges of their values.
struct Field {
    const char* Name;
    int Low, High;
    // Each row sets one of these two pointers and leaves the other null, which tells the loops
    // whether the setting is a number or a flag.
    int WindowSettingsRecord::*Number;
    bool WindowSettingsRecord::*Flag;
};
const Field Fields[] = {
    {"x", -MaxWindowSide, MaxWindowSide, &WindowSettingsRecord::X, nullptr},
    {"y", -MaxWindowSide, MaxWindowSide, &WindowSettingsRecord::Y, nullptr},
    {"width", MinWindowWidth, MaxWindowSide, &WindowSettingsRecord::Width, nullptr},
    {"height", MinWindowHeight, MaxWindowSide, &WindowSettingsRecord::Height, nullptr},
    {"fullscreen", 0, 1, nullptr, &WindowSettingsRecord::FullScreen},
    {"volume", 0, 100, &WindowSettingsRecord::Volume, nullptr},
    {"mute", 0, 1, nullptr, &WindowSettingsRecord::Muted},
};

void MakeDirectories(const std::string& dir)
{
    // Makes each parent in turn, as mkdir creates one level only. Results are ignored: an existing
    // directory is fine, and a real failure shows when the file is opened.
    for (size_t at = 1; at <= dir.size(); ++at)
        if (at == dir.size() || dir[at] == '/') mkdir(dir.substr(0, at).c_str(), 0755);
}

}  // namespace

std::string WindowSettingsPath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + InstallName + "/window.cfg";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/" + InstallName + "/window.cfg";
    return "";
}

bool ReadWindowSettings(const std::string& path, WindowSettingsRecord& settings)
{
    std::ifstream in(path);
    if (!in) return false;
    bool placeX = false, placeY = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        long value;
        std::string rest;
        // Exactly a name and an integer are accepted, so the "#" heading and a line such as "width
        // 800 px" are skipped.
        if (!(words >> name >> value) || (words >> rest)) continue;
        for (const Field& f : Fields) {
            if (name != f.Name || value < f.Low || value > f.High) continue;
            if (f.Number) settings.*f.Number = int(value);
            if (f.Flag) settings.*f.Flag = value != 0;
            placeX |= name == "x";
            placeY |= name == "y";
        }
    }
    // Rounds down to a whole step: 75 becomes 70.
    settings.Volume -= settings.Volume % VolumeStep;
    if (placeX && placeY) settings.HasPlace = true;
    return true;
}

bool WriteWindowSettings(const std::string& path, const WindowSettingsRecord& settings)
{
    if (path.empty()) return false;
    MakeDirectories(path.substr(0, path.find_last_of('/')));
    const std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << "# The reader's window, written when it closes.\n";
        for (const Field& f : Fields) {
            if (!settings.HasPlace && (f.Name == std::string("x") || f.Name == std::string("y"))) continue;
            out << f.Name << " " << (f.Number ? settings.*f.Number : int(settings.*f.Flag)) << "\n";
        }
        // Pushes buffered text out before the check, so a full disk is noticed while the old file
        // is still in place.
        out.flush();
        if (!out) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) {
        std::remove(fresh.c_str());
        return false;
    }
    return true;
}

int StepVolume(int volume, int steps)
{
    return std::clamp(volume + steps * VolumeStep, 0, 100);
}
