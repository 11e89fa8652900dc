/*
 * Checks how sound output devices are detected, selected, prepared and fed, on a virtual PC whose
 * port writes are recorded and compared byte for byte. DetectDevices fills in DeviceTable, where a
 * Port of 0 marks an absent row, and selection, preparation and the output methods then work from
 * that shared table. Tests that need real ports therefore run detection first.
 * RecordPortWrites(true) begins a fresh record, so it is called right before the step whose bytes
 * are to be compared.
 */
#include "module_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using DevicesTest = SoundTest;

// Plain pairs let a whole record be compared with a literal list, so order and extra writes count
// as well as values.
std::vector<std::pair<int, int>> Writes()
{
    std::vector<std::pair<int, int>> out;
    for (const PortWrite& w : RecordedPortWrites()) out.push_back({w.Port, w.Value});
    return out;
}

TEST_F(DevicesTest, DetectionOnTheVirtualPc)
{
    DetectDevices();
    struct Row { int Index; uint16_t Port, Port2; const char* Name; };
    // The virtual PC has LPT1 at 378h, LPT2 at 278h, no LPT3 and a Sound Blaster at 220h. Row 15,
    // no sound, has a nonzero port too, so it counts as present. STREQ compares the padding spaces
    // of the names as well.
    const Row rows[] = {
        {0, 0x0FFF, 0, "Parlante de la PC    "},   {1, 0x378, 0, "Conversor D/A (LPT1) "},
        {2, 0x278, 0, "Conversor D/A (LPT2) "},   {3, 0, 0, "D/A converter on LPT3"},
        {4, 0x378, 0x278, "D/A on 1&2   (Stereo)"}, {5, 0x378, 0x278, "D/A on 1&2     (Mono)"},
        {6, 0, 0, "Reservada            "},   {7, 0x220, 0, "Sound Blaster   (220)"},
        {8, 0, 0, "D/A Mono Definida p/Ud"},  {9, 0, 0, "Stereo D/A Def p/Ud  "},
        {10, 0, 0, "\"Stereo-on-1\"  (LPT?)"}, {11, 0x378, 0, "Disney Snd Src (LPT1)"},
        {12, 0x278, 0, "Disney Snd Src (LPT2)"}, {13, 0, 0, "Disney Snd Src (LPT3)"},
        {14, 0, 0, "Quad-on-one    (LPT?)"},   {15, 0x1092, 0, "Sin sonido           "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Index);
        EXPECT_EQ(DeviceTable[r.Index].Port, r.Port);
        EXPECT_EQ(DeviceTable[r.Index].Port2, r.Port2);
        EXPECT_STREQ(DeviceTable[r.Index].Name, r.Name);
    }
}

// Other machines: which rows detection makes available, and the digits it fills in.
TEST_F(DevicesTest, DetectionOnOtherMachines)
{
    struct Case {
        const char* What;
        // The machine is given as its three LPT ports (0 for a missing one), the Sound Blaster's
        // base port or 0, and the number of the LPT that carries the loop-back plug, counted from
        // 1, with 0 for no plug.
        VirtualMachine Machine;
        std::vector<int> Available;
        const char* Blaster;
        const char* StereoOnOne;
    };
    const Case cases[] = {
        {"LPT1 only", {{0x378, 0, 0}, 0, 0}, {0, 1, 11, 15}, "Sound Blaster   (2?0)", "\"Stereo-on-1\"  (LPT?)"},
        {"LPT1 with the plug, a Sound Blaster at 240h", {{0x378, 0, 0}, 0x240, 1}, {0, 1, 7, 10, 11, 15},
         "Sound Blaster   (240)", "\"Stereo-on-1\"  (LPT1)"},
        {"three ports, the plug on LPT3, a Sound Blaster at 260h", {{0x378, 0x278, 0x3BC}, 0x260, 3},
         {0, 1, 2, 3, 4, 5, 7, 10, 11, 12, 13, 15}, "Sound Blaster   (260)", "\"Stereo-on-1\"  (LPT3)"},
        // The search for the plug stops at the first missing port.
        {"LPT2 only, with the plug", {{0, 0x278, 0}, 0x210, 2}, {0, 2, 7, 12, 15}, "Sound Blaster   (210)",
         "\"Stereo-on-1\"  (LPT?)"},
        // Without LPT2 the two-converter rows would send a sample to port 0.
        {"LPT1 and LPT3", {{0x378, 0, 0x3BC}, 0, 0}, {0, 1, 3, 11, 13, 15}, "Sound Blaster   (2?0)",
         "\"Stereo-on-1\"  (LPT?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Detection leaves the rows it does not find as they were, so without this reset one
        // machine's finds would show up in the next case.
        ResetDeviceTable();
        ResetPorts();
        SetVirtualMachine(c.Machine);
        RecordPortWrites(true);
        DetectDevices();
        std::vector<int> available;
        for (int i = 0; i < DeviceCount; ++i)
            if (DeviceTable[i].Port != 0) available.push_back(i);
        EXPECT_EQ(available, c.Available);
        EXPECT_STREQ(DeviceTable[7].Name, c.Blaster);
        EXPECT_STREQ(DeviceTable[10].Name, c.StereoOnOne);
        EXPECT_EQ(DeviceTable[7].Port, c.Machine.Blaster);
        // A plug may be fitted and still not be found, as in the LPT2-only case, hence the test of
        // the port. The plug number counts from 1: plug 3 is Lpt[2], 3BCh.
        if (c.Machine.LoopBackPlug != 0 && DeviceTable[10].Port != 0) {
            EXPECT_EQ(DeviceTable[10].Port, c.Machine.Lpt[c.Machine.LoopBackPlug - 1]);
        }
        for (int row : {4, 5})
            if (DeviceTable[row].Port != 0) {
                EXPECT_EQ(DeviceTable[row].Port, c.Machine.Lpt[0]);
                EXPECT_EQ(DeviceTable[row].Port2, c.Machine.Lpt[1]);
            }
        // Row 10 staying at 0 shows only that no plug was found; the recorded writes show that
        // LPT2 was not even probed.
        if (c.Machine.Lpt[0] == 0) {
            for (const PortWrite& w : RecordedPortWrites()) EXPECT_NE(w.Port, 0x278) << "LPT2 tested for the plug";
        }
    }
}

// Rows that a later detection does not find keep what an earlier one found.
TEST_F(DevicesTest, DetectionKeepsEarlierFinds)
{
    DetectDevices();
    // This machine has lost LPT2 and the Sound Blaster, and the table is deliberately not reset
    // between the two detections.
    SetVirtualMachine({{0x378, 0, 0}, 0, 0});
    DetectDevices();
    EXPECT_EQ(DeviceTable[7].Port, 0x220);
    EXPECT_STREQ(DeviceTable[7].Name, "Sound Blaster   (220)");
    EXPECT_EQ(DeviceTable[2].Port, 0x278);
    EXPECT_EQ(DeviceTable[4].Port2, 0x278);
}

TEST_F(DevicesTest, DetectionTalksToTheHardwareAsExpected)
{
    RecordPortWrites(true);
    DetectDevices();
    // The card's ports are offsets from its base 220h: 226h is base + 6 and 22Ch is base + 0Ch.
    // The loop-back test writes 00h and then FFh to each parallel port.
    std::vector<std::pair<int, int>> w = Writes();
    // The Sound Blaster: speaker off, reset, reset again, speaker on; then the loop-back test on LPT1 and LPT2.
    std::vector<std::pair<int, int>> expected = {
        {0x22C, 0xD3}, {0x226, 0x01}, {0x226, 0x00}, {0x226, 0x01}, {0x226, 0x00}, {0x22C, 0xD1},
        {0x378, 0x00}, {0x378, 0xFF}, {0x278, 0x00}, {0x278, 0xFF}};
    EXPECT_EQ(w, expected);
}

TEST_F(DevicesTest, SelectionSkipsAbsentRows)
{
    // An absent row gives way to the next present one above it: 8 passes 9 and 10 and ends at 11,
    // while 13 passes 14 and ends at 15. The no-sound row, being present, stops the search.
    DetectDevices();
    EXPECT_EQ(SelectDevice(1), 1);
    EXPECT_EQ(SelectDevice(3), 4);    // no LPT3
    EXPECT_EQ(SelectDevice(6), 7);
    EXPECT_EQ(SelectDevice(8), 11);
    EXPECT_EQ(SelectDevice(13), 15);
    EXPECT_EQ(SelectDevice(14), 15);
    EXPECT_TRUE(MixesStereo(OutputStereoConverters));
    EXPECT_TRUE(MixesStereo(OutputStereoOnOne));
    EXPECT_FALSE(MixesStereo(OutputConverter));
}

// Every kind of row has its entry in the output devices, which puts a sample out through
// the one method its mix needs and tells the host where to listen; a kind no entry has
// plays nothing, and each entry has a per-sample routine of its own.
TEST_F(DevicesTest, EveryRowKindHasAnOutputDevice)
{
    for (int row = 0; row < DeviceCount; ++row) {
        const OutputDevice& d = OutputDeviceOf(DeviceTable[row].Output);
        EXPECT_EQ(d.Output, DeviceTable[row].Output) << row;
        if (d.Output == OutputNone) {
            EXPECT_EQ(d.PutMono, nullptr) << row;
            EXPECT_EQ(d.PutStereo, nullptr) << row;
            continue;
        }
        // Together these two lines demand exactly one of the two pointers: PutStereo when Stereo
        // is set, PutMono when it is not.
        EXPECT_EQ(d.Stereo, d.PutStereo != nullptr) << row;
        EXPECT_EQ(!d.Stereo, d.PutMono != nullptr) << row;
        EXPECT_NE(d.HostPorts, nullptr) << row;
    }
    // These arguments are output kinds, not row numbers. An unknown kind yields the OutputNone
    // entry.
    EXPECT_EQ(OutputDeviceOf(3).Output, OutputNone);
    EXPECT_EQ(OutputDeviceOf(6).Output, OutputNone);
    std::vector<SampleRoutine> routines;
    for (const OutputDevice& d : OutputDevices) {
        const SampleRoutine r = SampleRoutineFor(d.Output);
        EXPECT_EQ(std::count(routines.begin(), routines.end(), r), 0) << int(d.Output);
        routines.push_back(r);
    }
}

TEST_F(DevicesTest, SpeakerTableShape)
{
    // The index is the signed sample taken as an unsigned byte, so 255 stands for -1 and 128 for
    // -128.
    EXPECT_EQ(SpeakerTable[0], 32);      // silence
    EXPECT_EQ(SpeakerTable[255], 33);    // -1
    EXPECT_EQ(SpeakerTable[128], 64);    // -128
    EXPECT_EQ(SpeakerTable[127], 1);
    // The loop ends at 127 because the next index is the most negative sample, where the value
    // jumps from 1 to 64. Neighbours may be equal, since 128 samples share the values 32 down to
    // 1.
    for (int i = 1; i < 128; ++i) EXPECT_LE(SpeakerTable[i], SpeakerTable[i - 1]);
}

// Each device row gets exactly the bytes of its output method.
TEST_F(DevicesTest, OutputMethodsWriteTheirBytes)
{
    DetectDevices();
    struct Case { int Row; std::vector<std::pair<int, int>> Mono, Stereo; };
    // Converters take the sample offset by 80h: -3 becomes 7Dh, 5 becomes 85h and -7 becomes 79h.
    // The speaker instead looks up SpeakerTable[253] for -3.
    const int8_t s = -3, l = 5, r = -7;
    const Case cases[] = {
        {0, {{0x42, SpeakerTable[uint8_t(s)]}}, {}},
        {1, {{0x378, 0x7D}}, {}},
        {2, {{0x278, 0x7D}}, {}},
        {4, {}, {{0x378, 0x85}, {0x278, 0x79}}},
        {5, {{0x378, 0x7D}, {0x278, 0x7D}}, {}},
        {7, {{0x22C, 0x10}, {0x22C, 0x7D}}, {}},
        {11, {{0x378, 0x7D}, {0x37A, 0x0C}, {0x37A, 0x04}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        PrepareDevice(uint8_t(c.Row));
        // Recording starts after PrepareDevice so that the preparation's own writes, such as those
        // to a Disney control port, stay out of the comparison.
        RecordPortWrites(true);
        switch (DeviceTable[c.Row].Output) {
        case OutputSpeaker: OutputSpeakerSample(s); break;
        case OutputConverter: OutputConverterSample(s); break;
        case OutputStereoConverters: OutputStereoConvertersSample(l, r); break;
        case OutputMonoConverters: OutputMonoConvertersSample(s); break;
        case OutputSoundBlaster:
            ASSERT_TRUE(SoundBlasterStartSample());
            SoundBlasterOutputSample(s);
            break;
        case OutputDisney: OutputDisneySample(s); break;
        default: FAIL();
        }
        // Each case fills only one of its two lists, and a non-empty Stereo list is the one that
        // applies.
        EXPECT_EQ(Writes(), c.Stereo.empty() ? c.Mono : c.Stereo);
    }
    // Stereo-on-1 has no plug on this machine; its bytes go to whatever port it names.
    DeviceTable[10].Port = 0x378;
    PrepareDevice(10);
    RecordPortWrites(true);
    OutputStereoOnOneSample(l, r);
    // Left goes out first, then right, each followed by its own pulse on the control port, 378h +
    // 2: 01h for the left byte, 02h for the right, and back to 00h each time.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{
        {0x378, 0x85}, {0x37A, 0x01}, {0x37A, 0x00}, {0x378, 0x79}, {0x37A, 0x02}, {0x37A, 0x00}}));
}

TEST_F(DevicesTest, DisneyPreparationAndRelease)
{
    DetectDevices();
    RecordPortWrites(true);
    PrepareDevice(12);
    ReleaseDevice(12);
    // Row 12 is on LPT2, so both writes go to its control port, 278h + 2 = 27Ah.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{0x27A, 0x04}, {0x27A, 0x0C}}));
}

// The composed routine of each device writes its bytes, then acknowledges the interrupt.
TEST_F(DevicesTest, EveryRoutineOutputsThenAcknowledges)
{
    // The module has no notes, so every sample is silence: 80h on the converters, 32 from the
    // speaker table.
    FixtureModule m;
    for (int row : {0, 1, 2, 4, 5, 7, 11, 12}) {
        SCOPED_TRACE(row);
        WriteBytes("quiet.mod", m.Bytes());
        DetectDevices();
        ASSERT_EQ(LoadAndPlay("quiet.mod", 0, 0, 13000, uint16_t(row)), PlayerOk);
        RecordPortWrites(true);
        // Calling the routine directly stands for one timer interrupt and so puts out one sample.
        CurrentTimerRoutine()();
        std::vector<std::pair<int, int>> w = Writes();
        ASSERT_FALSE(w.empty());
        // Writing 20h to port 20h is the end-of-interrupt command to the interrupt controller. It
        // must come last, and is then removed so that only the device's bytes remain to compare.
        EXPECT_EQ(w.back(), std::make_pair(0x20, 0x20));
        w.pop_back();
        uint16_t port = DeviceTable[row].Port;
        switch (DeviceTable[row].Output) {
        case OutputSpeaker: EXPECT_EQ(w, (std::vector<std::pair<int, int>>{{0x42, 32}})); break;
        case OutputSoundBlaster: EXPECT_EQ(w, (std::vector<std::pair<int, int>>{{0x22C, 0x10}, {0x22C, 0x80}})); break;
        case OutputConverter: EXPECT_EQ(w, (std::vector<std::pair<int, int>>{{port, 0x80}})); break;
        // Silence is the same on both sides, so the stereo and mono rows write identical bytes
        // here.
        case OutputStereoConverters:
        case OutputMonoConverters: EXPECT_EQ(w, (std::vector<std::pair<int, int>>{{0x378, 0x80}, {0x278, 0x80}})); break;
        case OutputDisney: EXPECT_EQ(w, (std::vector<std::pair<int, int>>{{port, 0x80}, {port + 2, 0x0C}, {port + 2, 0x04}})); break;
        default: FAIL();
        }
        StopPlayer();
    }
}

}  // namespace
