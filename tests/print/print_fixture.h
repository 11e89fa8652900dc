// Set-up of the printing tests: pages of a one-section issue (see the layout tests'
// fixture), a catalogue with the messages printing uses, a scratch DOS directory, and the
// speaker tones read back from the port writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "../common/files.h"
#include "../common/speaker.h"
#include "../layout/page_fixture.h"
#include "platform/dos.h"
#include "platform/ports.h"

class PrintTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        std::vector<std::string> numbered(100);
        for (size_t k = 0; k < numbered.size(); ++k)
            numbered[k] = "M" + std::to_string(k + 1);
        UseMessages(WithMessages(numbered, {{25, "P\xA0g. "},
                                            {27, "REVISTA"},
                                            {20, "Esc: volver"},
                                            {24, "I: \xA1ndice"},
                                            {44, "Desde la p\xA0gina:"},
                                            {45, "Hasta la p\xA0gina:"},
                                            {46, "  \xA8" "Correcto?"},
                                            {57, "P\xA0ginas "},
                                            {58, " a "},
                                            {59, "Imprimir en:"},
                                            {60, "Guardar en fichero "},
                                            {61, "Nombre del fichero:"},
                                            {85, "\x0E Esc \x11"},
                                            {86, "\x0E Intro \x11"},
                                            {87, "PRN"}}));
        Dir = UseScratchDosRoot("printtest");
    }
    void TearDown() override
    {
        RecordPortWrites(false);
        DropScratchDosRoot(Dir);
        StopScreen();
    }
};
