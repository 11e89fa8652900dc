// Pictures for the picture and page element tests: unpacked pictures made from a colour
// function, packed one after another into a picture store "20.cpz" in a fresh issue
// directory, with the directory's picture table and the catalogue's ".cpz" (message 41).
#pragma once

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "../common/picture_bytes.h"
#include "platform/dos.h"
#include "screen_testutil.h"
#include "store/pack.h"
#include "store/issue.h"
#include "toolkit/pictures.h"

inline std::filesystem::path PictureDir()
{
    return std::filesystem::temp_directory_path() / ("pictures_test_" + std::to_string(::getpid()));
}

inline void WriteIssueFile(const std::string& name, const Bytes& data)
{
    std::ofstream f(PictureDir() / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The catalogue the pictures need: message 41 ".cpz", 130 "titulo.mod".
inline void UsePictureMessages()
{
    std::vector<std::string> texts(130, "x");
    texts[40] = ".cpz";
    texts[129] = "titulo.mod";
    UseMessages(texts);
}

// Pictures 1 .. n of "20.cpz" (the directory in loose-file mode: no base offset).
inline void UsePictures(const std::vector<Bytes>& pictures)
{
    std::filesystem::create_directories(PictureDir());
    SetDosRoot(PictureDir().string());
    ResetPictures();
    CurrentIssue().Directory.IssueCode = "20";
    NameIssueFiles(CurrentIssue());
    CurrentIssue().Directory.ArchiveMode = 0;
    CurrentIssue().Directory.PictureSlots = int16_t(pictures.size() + 1);
    CurrentIssue().Directory.PictureTable[1] = 0;
    Bytes archive;
    for (size_t i = 0; i < pictures.size(); ++i) {
        Bytes packed = PackOptimal(pictures[i]);
        CurrentIssue().Directory.PictureTable[i + 2] = uint16_t(packed.size());
        archive.insert(archive.end(), packed.begin(), packed.end());
    }
    WriteIssueFile("20.cpz", archive);
    UsePictureMessages();
}

inline void DropPictures()
{
    ResetPictures();
    ResetDos();
    std::filesystem::remove_all(PictureDir());
}

// Loads picture `number` of "20.cpz" with the arguments most tests leave at rest.
struct PictureCall {
    int16_t X = 0, Y = 0;
    bool Centre = false, Halve = false, AdapterFormat = false, Clear = false, Invert = false;
    int16_t Border = 0, Ink = 15, Paper = 0, Mode = 100, Keep = 0, PutMode = 0, Variant = 0, Quarter = 0;
    int16_t Number = 1;
    bool HasCaption = false;
};

inline void Load(PictureCall& c)
{
    LoadPicture("20.cpz", c.X, c.Y, c.Centre, c.Halve, c.AdapterFormat, c.Clear, c.Invert, c.Border, c.Ink, c.Paper,
                c.Mode, c.Keep, c.PutMode, c.Variant, c.Quarter, c.Number, c.HasCaption);
}
