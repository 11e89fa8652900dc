// Picture files for pages that place pictures: empty files in a fresh issue directory, so
// that the pictures are found (no retry prompt) and, holding no picture, draw nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "platform/dos.h"
#include "store/pack.h"
#include "toolkit/pictures.h"

inline std::filesystem::path PictureFilesDir()
{
    return std::filesystem::temp_directory_path() / ("picture_files_" + std::to_string(::getpid()));
}

inline void UsePictureFiles(std::initializer_list<const char*> names)
{
    std::filesystem::create_directories(PictureFilesDir());
    for (const char* name : names)
        std::ofstream(PictureFilesDir() / name, std::ios::binary);
    SetDosRoot(PictureFilesDir().string());
}

// A picture file holding one 8 x 1 one-bit picture with a caption.
inline void WriteCaptionedPicture(const char* name, const std::string& caption)
{
    Bytes raw = {7, 0, 0, 0, 0xFF, 0, 0};
    for (char c : caption)
        raw.push_back(uint8_t(~uint8_t(c)));
    raw.push_back(13);
    Bytes packed = PackOptimal(raw);
    std::ofstream(PictureFilesDir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
}

inline void DropPictureFiles()
{
    ResetPictures();
    std::filesystem::remove_all(PictureFilesDir());
}
