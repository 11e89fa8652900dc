// Set-up of the printing tests: pages of a one-section issue (see the layout tests'
// fixture), a catalogue with the messages printing uses, a scratch DOS directory, and the
// speaker tones read back from the port writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../layout/page_fixture.h"
#include "platform/dos.h"
#include "platform/ports.h"

class PrintTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        ResetDos();
        std::vector<std::string> m(100);
        for (size_t k = 0; k < m.size(); ++k)
            m[k] = "M" + std::to_string(k + 1);
        m[25 - 1] = "P\xA0g. ";
        m[27 - 1] = "REVISTA";
        m[20 - 1] = "Esc: volver";
        m[24 - 1] = "I: \xA1ndice";
        m[44 - 1] = "Desde la p\xA0gina:";
        m[45 - 1] = "Hasta la p\xA0gina:";
        m[46 - 1] = "  \xA8" "Correcto?";
        m[57 - 1] = "P\xA0ginas ";
        m[58 - 1] = " a ";
        m[59 - 1] = "Imprimir en:";
        m[60 - 1] = "Guardar en fichero ";
        m[61 - 1] = "Nombre del fichero:";
        m[85 - 1] = "\x0E Esc \x11";
        m[86 - 1] = "\x0E Intro \x11";
        m[87 - 1] = "PRN";
        UseMessages(m);
        char pattern[] = "/tmp/printtestXXXXXX";
        Dir = mkdtemp(pattern);
        SetDosRoot(Dir.string());
    }
    void TearDown() override
    {
        RecordPortWrites(false);
        ResetDos();
        StopScreen();
        std::filesystem::remove_all(Dir);
    }
    std::string ReadHostFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<int> Tones()
    {
        std::vector<int> out;
        const auto& w = RecordedPortWrites();
        for (size_t i = 0; i + 2 < w.size(); ++i)
            if (w[i].Port == 0x43 && w[i].Value == 0xB6 && w[i + 1].Port == 0x42 && w[i + 2].Port == 0x42)
                out.push_back(1193182 / (w[i + 1].Value | w[i + 2].Value << 8));
        return out;
    }
};
