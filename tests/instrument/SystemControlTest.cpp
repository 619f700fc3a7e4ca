// The hardware controller's board layer on a scripted board and a manual clock: probe,
// safe state, analog outputs, lines, the three reads, counting and waits.
#include "ControllerTest.h"

using platform::board::BoardCall;
using platform::board::BoardOp;
using platform::board::FilledSamples;
using platform::board::Samples;

namespace {

using SystemControlTest = ControllerTest;

std::vector<BoardCall> SafeState(uint8_t ionGunOffLevel)
{
    std::vector<BoardCall> calls = {Call(BoardOp::QueryDeviceInfo, 0xFFFFFFFDu), Call(BoardOp::DACSetBoardRange, 0),
                                    Call(BoardOp::DIO_Configure, 0x01)};
    for (uint32_t ch = 0; ch < 8; ++ch)
        calls.push_back(Call(BoardOp::DACDirect, ch, 0));
    calls.push_back(Call(BoardOp::DIO_Write1, 0, 0));
    calls.push_back(Call(BoardOp::DIO_Write1, 1, 0));
    calls.push_back(Call(BoardOp::DIO_Write1, 2, ionGunOffLevel));
    for (uint32_t line = 3; line <= 8; ++line)
        calls.push_back(Call(BoardOp::DIO_Write1, line, 0));
    calls.push_back(Call(BoardOp::DIO_Write1, 2, ionGunOffLevel)); // the ion gun switched off after the probe
    return calls;
}

Samples Ramp()
{
    Samples s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint16_t>(i);
    return s;
}

} // namespace

TEST_F(SystemControlTest, ProbeAcceptsOnlyItsProductIds)
{
    struct Case {
        bool present;
        uint32_t productId;
        bool accepted;
    };
    const Case cases[] = {
        {true, 0x805F, false}, {true, 0x8060, true}, {true, 0x807F, true}, {true, 0x8080, false}, {false, 0x8060, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productId);
        board->Trace().Clear();
        board->SetPresent(c.present);
        board->SetProductId(c.productId);
        CSystemControl control;
        EXPECT_EQ(control.IsBoardPresent(), c.accepted);
        if (!c.accepted) {
            // Nothing but the probe reaches the board.
            EXPECT_EQ(board->Trace().Calls(), std::vector<BoardCall>{Call(BoardOp::QueryDeviceInfo, 0xFFFFFFFDu)});
        }
    }
}

TEST_F(SystemControlTest, SafeStateSequenceKeepsTheIonGunOff)
{
    {
        CSystemControl control;
        EXPECT_EQ(board->Trace().Calls(), SafeState(1));
        EXPECT_FALSE(control.m_bIonGunRemoteOn);
    }
    // With an ion gun that is on at a high level, its line is never raised, not even
    // for the moment between the safe state and switching the gun off.
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("ion_gun_remote_on_low"), false);
    ASSERT_TRUE(tree.SaveSettings());
    board->Trace().Clear();
    CSystemControl control;
    EXPECT_FALSE(control.m_bIonGunRemoteOnLow);
    EXPECT_EQ(board->Trace().Calls(), SafeState(0));
}

TEST_F(SystemControlTest, WithoutABoardOperationsAreAcceptedAndCountingRefused)
{
    board->SetPresent(false);
    CSystemControl control;
    EXPECT_FALSE(control.IsBoardPresent());
    EXPECT_EQ(control.m_dSweepDelay, 500.0); // the settings were loaded
    board->Trace().Clear();
    control.SetFilamentLine(true);
    control.SetMultiplierEnableLine(true);
    control.IonGunRemoteOn();
    EXPECT_FALSE(control.m_bIonGunRemoteOn);
    EXPECT_EQ(board->Trace().Size(), 0u);
    int32_t rate = 1234;
    EXPECT_FALSE(control.CountForDwell(rate, 10));
    EXPECT_EQ(rate, 1234);
    EXPECT_EQ(board->Trace().Size(), 0u);
    double volts = 5;
    control.ReadEmissionChannel(volts); // reads made anyway give zeros
    EXPECT_EQ(volts, 0.0);
}

TEST_F(SystemControlTest, WriteDacCounts)
{
    auto control = Built();
    struct Case {
        unsigned channel;
        float volts;
        bool accepted;
        uint16_t count;
    };
    const Case cases[] = {
        {3, 5.0f, true, 65535}, {3, 2.5f, true, 32767}, {0, 1.0f, true, 13107}, {15, 0.5f, true, 6553},
        {4, 3.75f, true, 49151}, {3, 6.0f, true, 65535}, // above 5 V: held at full scale, not wrapped
        {3, -1.0f, true, 0},    {16, 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volts);
        board->Trace().Clear();
        EXPECT_EQ(control->WriteDac(c.channel, c.volts), c.accepted);
        if (c.accepted)
            EXPECT_EQ(board->Trace().Calls(), std::vector<BoardCall>{Call(BoardOp::DACDirect, c.channel, c.count)});
        else
            EXPECT_EQ(board->Trace().Size(), 0u);
    }
}

TEST_F(SystemControlTest, LinesAndIonGunRemote)
{
    auto control = Built();
    control->SetFilamentLine(true);
    control->SetBeamLedLine(true);
    control->SetBeamEnableLine(true);
    control->SetAnalyzerEnableLine(true);
    control->SetMultiplierEnableLine(false);
    EXPECT_TRUE(control->WriteDigitalBit(3, true));
    control->IonGunRemoteOn();
    EXPECT_TRUE(control->m_bIonGunRemoteOn);
    control->m_bIonGunRemoteOnLow = false;
    control->IonGunRemoteOff();
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    EXPECT_EQ(board->Trace().Calls(),
              (std::vector<BoardCall>{Call(BoardOp::DIO_Write1, 0, 1), Call(BoardOp::DIO_Write1, 1, 1),
                                      Call(BoardOp::DIO_Write1, 5, 1), Call(BoardOp::DIO_Write1, 6, 1),
                                      Call(BoardOp::DIO_Write1, 7, 0), Call(BoardOp::DIO_Write1, 3, 1),
                                      Call(BoardOp::DIO_Write1, 2, 0), Call(BoardOp::DIO_Write1, 2, 0)}));
}

TEST_F(SystemControlTest, ReadReductions)
{
    auto control = Built();
    Samples emission = FilledSamples(65535); // the four outer samples are ignored
    for (size_t i = 2; i < 30; ++i)
        emission[i] = 13107;
    emission[10] = 13107 + 27; // a fraction of the 28-sample mean is dropped
    board->QueueSamples(1, emission);
    double v = 0;
    control->ReadEmissionChannel(v);
    EXPECT_EQ(v, 13107 / 13107.2);

    board->QueueSamples(2, Ramp());
    control->ReadCountChannel(v);
    EXPECT_EQ(v, 15.5);

    // Input 0 is the emission input (index 1), input 1 the counting input (index 2);
    // the mean is the sum shifted right by five bits.
    board->QueueSamples(1, Ramp());                 // sum 496 -> 15
    board->QueueSamples(2, FilledSamples(13107));   // -> 13107
    EXPECT_TRUE(control->ReadAnalogInput(0, v));
    EXPECT_EQ(v, 15 / 13107.2);
    EXPECT_TRUE(control->ReadAnalogInput(1, v));
    EXPECT_EQ(v, 13107 / 13107.2);

    board->FailNextReads(1); // a failed read gives zeros
    board->SetDefaultSamples(2, FilledSamples(500));
    control->ReadCountChannel(v);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(board->Trace().Calls(BoardOp::GenericVendorRead).back(), Call(BoardOp::GenericVendorRead, 2, 0xBF));
}

TEST_F(SystemControlTest, CountForDwell)
{
    auto control = Built();
    board->SetDefaultSamples(2, FilledSamples(7));
    int32_t rate = -1;
    ASSERT_TRUE(control->CountForDwell(rate, 0)); // a zero dwell still reads once
    EXPECT_EQ(rate, 7);
    EXPECT_EQ(board->ReadCount(2), 1);

    // Three reads of 1 ms each fill a 3 ms dwell: means 10.5, 10.5 and 11.0 give 10.
    board->SetReadTimeMicroseconds(1000);
    Samples tenAndAHalf = FilledSamples(10);
    for (size_t i = 0; i < 16; ++i)
        tenAndAHalf[i] = 11;
    board->QueueSamples(2, tenAndAHalf);
    board->QueueSamples(2, tenAndAHalf);
    board->QueueSamples(2, FilledSamples(11));
    ASSERT_TRUE(control->CountForDwell(rate, 3));
    EXPECT_EQ(rate, 10);
    EXPECT_EQ(board->ReadCount(2), 4);

    // The rate is a mean, independent of the dwell's length.
    ASSERT_TRUE(control->CountForDwell(rate, 250.5));
    EXPECT_EQ(rate, 7);
    EXPECT_EQ(board->ReadCount(2), 4 + 251);
}

TEST_F(SystemControlTest, WaitMillisecondsRunsOnTheClock)
{
    auto control = Built();
    const int64_t before = clock.NowMicroseconds();
    control->WaitMilliseconds(250);
    EXPECT_EQ(clock.NowMicroseconds() - before, 250000);
    control->WaitMilliseconds(0);
    EXPECT_EQ(clock.NowMicroseconds() - before, 250000);
    EXPECT_EQ(board->Trace().Size(), 0u);
}
