// The printer devices: which names are devices, where their bytes go, the host printer
// program fed without a shell, and failures reported as DOS errors.
#include "platform_fixture.h"

#include "platform/printer.h"

namespace {

using PrinterTest = PlatformTest;

// Passes the string's own length, so a zero byte inside it is written like any other. The result
// is the count DosWrite took, which can be short.
int WriteAll(int handle, const std::string& bytes, uint16_t* error)
{
    return DosWrite(handle, bytes.data(), int(bytes.size()), error);
}

TEST_F(PrinterTest, DeviceNamesWhateverDirectoryExtensionOrCase)
{
    struct Row { const char* Name; const char* Device; };
    // An empty Device means the name is no printer. Only the last part of a path counts:
    // "C:\\DOS\\LPT3" is LPT3, but "PRN\\IMPR" is judged as IMPR.
    const Row rows[] = {
        {"PRN", "PRN"}, {"prn", "PRN"}, {"LPT1", "LPT1"}, {"lpt2.txt", "LPT2"}, {"C:\\DOS\\LPT3", "LPT3"},
        {"LPT1:", "LPT1"}, {"LPT4", ""}, {"PRNX", ""}, {"IMPR", ""}, {"PRN\\IMPR", ""}, {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(PrinterDevice(r.Name), r.Device) << r.Name;
}

TEST_F(PrinterTest, WithoutWindowTheStreamIsAppendedToTheDeviceFile)
{
    uint16_t error = 1;
    // The literal is split after \x1b because the escape would otherwise take the 4 as a further
    // hex digit. The second DosCreate must add to what the first left, not empty it.
    for (const char* part : {"ab\x1b" "4", "c\r\n"}) {
        int h = DosCreate("PRN", false, &error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(WriteAll(h, part, &error), int(std::string(part).size()));
        DosClose(h, &error);
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(ReadFile(Dir / "PRN.txt"), "ab\x1b" "4c\r\n");
    int h = DosOpen("lpt2", DosAccess::Write, &error);
    WriteAll(h, "x", &error);
    DosClose(h, &error);
    EXPECT_EQ(ReadFile(Dir / "LPT2.txt"), "x");
    DosOpen("PRN", DosAccess::Read, &error);
    EXPECT_EQ(error, ErrAccessDenied);
}

TEST_F(PrinterTest, PrinterOptionNamesTheFile)
{
    Host.PrinterFile = (Dir / "salida.prn").string();
    uint16_t error = 1;
    int h = DosCreate("LPT1", false, &error);
    WriteAll(h, "hola", &error);
    DosClose(h, &error);
    EXPECT_EQ(ReadFile(Dir / "salida.prn"), "hola");
    EXPECT_FALSE(std::filesystem::exists(Dir / "LPT1.txt"));

    // The missing directory shows when the device is opened, before a byte is written.
    Host.PrinterFile = (Dir / "no" / "such" / "dir.prn").string();
    EXPECT_LT(DosCreate("PRN", false, &error), 0);
    EXPECT_EQ(error, ErrPathNotFound);
}

TEST_F(PrinterTest, HostPrinterProgramGetsTheRawBytesOnItsInput)
{
    const std::string out = (Dir / "spool").string();
    // sh -c takes the argument after the script as $0, so the path reaches the shell without being
    // pasted into the script text.
    PrinterSettings.Command = {"sh", "-c", "cat > \"$0\"", out};
    PrinterSettings.PipeWithoutWindow = true;
    EXPECT_TRUE(ChoosePrinterRoute("PRN", PrintFileDirectory).Pipe);
    uint16_t error = 1;
    int h = DosCreate("PRN", false, &error);
    ASSERT_EQ(error, 0);
    // The length is given because the zero byte would end the literal after three characters.
    const std::string bytes("n\x08~\x00\xff\r\n", 7);
    EXPECT_EQ(WriteAll(h, bytes, &error), 7);
    DosClose(h, &error);
    EXPECT_EQ(error, 0);
    // The file can be compared here only if DosClose waited for the program to finish.
    EXPECT_EQ(ReadFile(out), bytes);
}

TEST_F(PrinterTest, AFailingPrinterProgramIsAWriteErrorNotACrash)
{
    PrinterSettings.Command = {"sh", "-c", "exit 3"};
    PrinterSettings.PipeWithoutWindow = true;
    uint16_t error = 1;
    int h = DosCreate("PRN", false, &error);
    ASSERT_EQ(error, 0);
    // the program is gone: writes fail (no SIGPIPE) and closing reports its failure
    const std::string big(1 << 20, 'x');
    // A megabyte is more than a pipe normally holds, so the write cannot end well just by filling
    // the pipe's buffer.
    int written = WriteAll(h, big, &error);
    EXPECT_LT(written, int(big.size()));
    EXPECT_EQ(error, ErrDiskWrite);
    DosClose(h, &error);
    EXPECT_EQ(error, ErrDiskWrite);

    // A program that cannot be found is not chosen as a route; the bytes go to the device's file
    // instead.
    PrinterSettings.Command = {"no-such-printer-program"};
    EXPECT_FALSE(ChoosePrinterRoute("PRN", PrintFileDirectory).Pipe);
    EXPECT_EQ(ChoosePrinterRoute("LPT3", PrintFileDirectory).File, DosRoot() + "/LPT3.txt");
}

}  // namespace
