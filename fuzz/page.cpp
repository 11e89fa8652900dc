// Page drawing: the input is page 1 of a one-section issue (its first byte chooses the
// adapter, the columns and the enlarged view), drawn as the reader draws it and then in
// each quarter of the enlarged view.
#include "base/navigation.h"
#include "harness.h"
#include "../tests/layout/page_fixture.h"
#include "layout/zoom.h"
#include "toolkit/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("page");
    if (size < 1 || size > 30000) return 0;
    static const AdapterKind Adapters[5] = {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Cga,
                                            AdapterKind::Hercules, AdapterKind::Pc3270};
    const uint8_t choice = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        NoInput(dir);
        ResetPictures();
        ResetEnlargedView();
        StartScreen(Adapters[choice % 5]);
        UseMessages({"Revista", "", "", "", "", "", "", "", "", "Titulo"});
        UsePages({PageText(""), PageText(""), PageText(""), body, PageText("fin")});
        const int16_t columns = (choice & 0x08) ? 1 : 2;
        const uint16_t chars = columns == 1 ? 64 : 32;
        NavigationToWrite().CurrentPage = 1;
        ClearDevice();
        SelectFont(2, 0, 0);
        InterpretPage(1, chars, columns);
        if (!(choice & 0x10)) return;
        for (int16_t q = 0; q < 4; ++q) {
            ZoomView = true;
            ZoomColumn = int16_t(1 + q / 2);
            ZoomFirstLine = int16_t(q % 2 ? 11 : 1);
            ClearDevice();
            SelectFont(2, 0, 0);
            InterpretPage(1, chars, columns);
        }
    });
    ZoomView = false;
    return 0;
}
