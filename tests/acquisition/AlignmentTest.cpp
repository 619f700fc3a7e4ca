// The alignment without its worker: points and energies, parameters from and to the
// settings, the info text, the processing commands and their enable rule, the archive
// blocks byte by byte and read back, and the text forms it does not have.
#include "SurveyTestSupport.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/CurveTestSupport.h"
#include "platform/Archive.h"
#include "platform/TextFile.h"

#include <cstring>

using namespace surveytest;
using platform::CArchive;

namespace {

// A complete alignment whose raw curve 0 holds values.
void Fill(CAESAlignment& alignment, const std::vector<float>& values)
{
    std::lock_guard<std::recursive_mutex> lock(alignment.DataMutex());
    alignment.PrepareRun(nullptr);
    CData<float>& curve = *alignment.GetRawCurve(0);
    for (size_t i = 0; i < values.size(); ++i)
        curve.Set(values[i], static_cast<int>(i));
    alignment.m_bAcquiring = false;
    alignment.m_bComplete = true;
    alignment.UpdateGraph();
}

QByteArray Store(platform::CObject& object)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    object.Serialize(ar);
    return bytes;
}

// A string in the archive's form.
QByteArray String(const QString& text)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    ar.WriteString(text);
    return bytes;
}

QByteArray Int(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
QByteArray Float(float v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

} // namespace

TEST(AlignmentParameters, PointsEnergiesAndTimes)
{
    CAESAlignment defaults;
    EXPECT_EQ(defaults.m_nPoints.load(), 101);
    EXPECT_EQ(defaults.IndexToEnergy(0), 1950.0f);
    EXPECT_EQ(defaults.IndexToEnergy(100), 2050.0f);
    EXPECT_EQ(defaults.EnergyToIndex(2000.5f), 50);
    EXPECT_FLOAT_EQ(defaults.GetMinutesPerSweep(), 10.0f * 101 / 60000);
    EXPECT_EQ(defaults.GetDwellTime(), 10.0f);

    const struct {
        float lower, upper, step;
        int points;
    } cases[] = {
        {100.0f, 110.0f, 0.5f, 21},
        {100.0f, 100.0f, 1.0f, 1},
        {100.0f, 110.0f, 0.0f, 0}, // a zero step has no point count
        {0.0f, 2400.0f, 0.025f, 96001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        CAESAlignment alignment(c.lower, c.upper, c.step, 10.0f);
        EXPECT_EQ(alignment.m_nPoints.load(), c.points);
    }
    // The offset is cut to six significant digits before the start is added.
    CAESAlignment fine(1000.0f, 1100.0f, 0.1f, 10.0f);
    EXPECT_EQ(fine.IndexToEnergy(3), 1000.3f);

    // The window is refused while the alignment holds data.
    CAESAlignment held;
    held.m_bComplete = true;
    EXPECT_EQ(held.SetParameters(100, 110, 0.5f, 5), 0);
    EXPECT_EQ(held.m_nPoints.load(), 101);
    held.m_bComplete = false;
    EXPECT_EQ(held.SetParameters(100, 110, 0.5f, 5), 1);
    EXPECT_EQ(held.m_nPoints.load(), 21);
    std::unique_ptr<CAcquisition> clone = held.CloneSetup();
    auto* copy = dynamic_cast<CAESAlignment*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_fLowerLimit, 100.0f);
    EXPECT_EQ(copy->m_fTimePerStep, 5.0f);
    EXPECT_EQ(copy->m_nPoints.load(), 21);
    EXPECT_NE(copy->GetGraph(QString()), held.GetGraph(QString()));
}

TEST_F(SurveyFixture, AlignmentParametersComeFromTheSettingsWithinTheDialogsRanges)
{
    const SettingsSection section = SECTION_ACQUISITION_AES_ALIGNMENTS;
    CAESAlignment alignment(100, 200, 2, 20);
    alignment.SaveDefaults();
    tree.LoadSettings();
    EXPECT_EQ(tree.GetSetting(section, QStringLiteral("aes_alignment_lower_limit"), 0.0f), 100.0f);
    EXPECT_EQ(tree.GetSetting(section, QStringLiteral("aes_alignment_time_per_steps"), 0.0f), 20.0f);

    CAESAlignment loaded;
    ASSERT_TRUE(loaded.LoadDefaults());
    EXPECT_EQ(loaded.m_fLowerLimit, 100.0f);
    EXPECT_EQ(loaded.m_fUpperLimit, 200.0f);
    EXPECT_EQ(loaded.m_fEvPerStep, 2.0f);
    EXPECT_EQ(loaded.m_nPoints.load(), 51);

    // Out of range: the limits give way to their defaults, step and dwell keep theirs.
    tree.SetSetting(section, QStringLiteral("aes_alignment_lower_limit"), 2401.0f);
    tree.SetSetting(section, QStringLiteral("aes_alignment_upper_limit"), 0.5f);
    tree.SetSetting(section, QStringLiteral("aes_alignment_ev_per_step"), 0.0f);
    tree.SetSetting(section, QStringLiteral("aes_alignment_time_per_steps"), 1000.0f);
    tree.SaveSettings();
    ASSERT_TRUE(loaded.LoadDefaults());
    EXPECT_EQ(loaded.m_fLowerLimit, 1950.0f);
    EXPECT_EQ(loaded.m_fUpperLimit, 2050.0f);
    EXPECT_EQ(loaded.m_fEvPerStep, 2.0f);
    EXPECT_EQ(loaded.m_fTimePerStep, 20.0f);

    loaded.m_bComplete = true;
    EXPECT_FALSE(loaded.LoadDefaults());
}

TEST(AlignmentInfo, TheRunConditionsFollowOnceThereAreData)
{
    CAESAlignment alignment;
    QString text;
    alignment.GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Alignment\n\neV/S\t1 eV\nT/S\t10 msec."));
    alignment.m_bComplete = true;
    alignment.m_fMultiplierVoltage = 812.5f;
    alignment.m_gunProperties.m_fBeamVoltage = 2000;
    alignment.m_gunProperties.m_fTargetCurrent = 12.34f;
    alignment.m_gunProperties.m_fFilamentCurrent = 0.78f;
    alignment.m_gunProperties.m_fWehnelt = 30;
    alignment.m_gunProperties.m_fEmissionCurrent = 10.5f;
    alignment.GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Alignment\n\neV/S\t1 eV\nT/S\t10 msec.\n\nMult.\t812.5 V\n\nBeam\t2000 V\n"
                                   "Target\t12.3 nA\nFilmt.\t0.78 A \nWehn.\t30 %\nEmis.\t10.500 uA"));
}

TEST(AlignmentProcessing, CommandsTheirEnableRuleAndRevert)
{
    const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const CData<float> rampCurve = MakeCurve(ramp);
    // "Shift %g" moves by the shift over the step, rounded half away from zero.
    const struct {
        const char* command;
        int points;
    } shifts[] = {{"Shift 2.5", 3}, {"Shift -2.5", -3}, {"Shift 0.4", 0}};
    for (const auto& c : shifts) {
        SCOPED_TRACE(c.command);
        CAESAlignment alignment(100, 109, 1, 10);
        Fill(alignment, ramp);
        ASSERT_TRUE(alignment.ApplyProcessing(QString::fromLatin1(c.command), false));
        CData<float> expected(10);
        ShiftCurve(rampCurve, expected, c.points);
        EXPECT_EQ(ValidValues(*alignment.GetCurve(0)), ValidValues(expected));
        EXPECT_EQ(ValidValues(*alignment.GetRawCurve(0)), ramp);
    }

    CAESAlignment alignment(100, 109, 1, 10);
    Fill(alignment, ramp);
    // Scale with any factor makes a copy.
    ASSERT_TRUE(alignment.ApplyProcessing(QStringLiteral("Scale 3"), true));
    EXPECT_TRUE(alignment.IsProcessed());
    EXPECT_TRUE(alignment.GetViewProcessed());
    EXPECT_EQ(ValidValues(*alignment.GetCurve(0)), ramp);
    // A second command works in place on the processed curve.
    ASSERT_TRUE(alignment.ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    CData<float> derivative(10);
    DifferentiateCurve(rampCurve, derivative, 5);
    EXPECT_EQ(ValidValues(*alignment.GetCurve(0)), ValidValues(derivative));
    EXPECT_EQ(alignment.GetProcessedCurveCount(), 1);
    EXPECT_EQ(alignment.GetHistory(), QStringLiteral("Scale 3\nDifferentiate 5\n"));
    EXPECT_EQ(alignment.GetGraph(QString())->GetYAxisTitle(), QStringLiteral("dN(E)"));

    // A second Differentiate is refused, other commands are not; nor is a first one on
    // stored differentiated data allowed.
    EXPECT_FALSE(alignment.CanApplyProcessing(QStringLiteral("Differentiate 5")));
    EXPECT_TRUE(alignment.CanApplyProcessing(QStringLiteral("Smooth 5")));
    EXPECT_TRUE(alignment.CanApplyProcessing(QStringLiteral("ConvertToCounts")));
    EXPECT_FALSE(alignment.ApplyProcessing(QStringLiteral("AtomicConcentration"), false));
    EXPECT_EQ(alignment.GetHistory(), QStringLiteral("Scale 3\nDifferentiate 5\n"));

    EXPECT_EQ(alignment.RevertProcessing(true), 1);
    EXPECT_FALSE(alignment.IsProcessed());
    EXPECT_FALSE(alignment.GetViewProcessed());
    EXPECT_EQ(alignment.GetProcessedCurveCount(), 0);
    EXPECT_TRUE(alignment.GetHistory().isEmpty());
    EXPECT_EQ(alignment.GetGraph(QString())->GetYAxisTitle(), QStringLiteral("N(E)"));
    EXPECT_TRUE(alignment.CanApplyProcessing(QStringLiteral("Differentiate 5")));
    alignment.m_bStoredDifferentiated = true;
    EXPECT_FALSE(alignment.CanApplyProcessing(QStringLiteral("Differentiate 5")));

    // ConvertToCounts leaves a new processed curve empty.
    ASSERT_TRUE(alignment.ApplyProcessing(QStringLiteral("ConvertToCounts"), false));
    EXPECT_EQ(alignment.GetCurve(0)->GetCount(), 0);
}

TEST(AlignmentFiles, NoTextOrDifForm)
{
    CAESAlignment alignment;
    Fill(alignment, {1, 2, 3});
    platform::CTextFile file;
    file.SetContents(QByteArray("Element ; Region 1 of 1; Depth Cycle 1 of 1; AES;\r\n"));
    EXPECT_FALSE(alignment.IsTextFile(file));
    EXPECT_FALSE(alignment.ImportText(file));
    platform::CTextFile out;
    EXPECT_FALSE(alignment.ExportText(out));
    EXPECT_FALSE(alignment.ExportDIF(out));
    EXPECT_TRUE(out.Bytes().isEmpty());
}

TEST_F(SurveyFixture, TheAlignmentBlocksByteByByte)
{
    CAESAlignment alignment(100, 102, 1, 5);
    Fill(alignment, {7, 8, 9});
    alignment.m_fMultiplierVoltage = 800;
    alignment.m_nLastStored = 2;
    const QByteArray bytes = Store(alignment);

    // The generic part after the base block: version, empty name, points, last stored,
    // processed flag, one raw curve, no processed one.
    CAcquisition base;
    base.m_bComplete = true;
    CData<float> curve = MakeCurve({7, 8, 9});
    CAESGunProperties gun = alignment.m_gunProperties;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    QByteArray expected = Store(base);
    expected += Int(0) + String(QString()) + Int(3) + Int(2) + Int(0) + Int(1) + Store(curve) + Int(0);
    // The AES part: version 1, the five floats, one reserved byte, gun and graph blocks.
    expected += Int(1) + Float(100) + Float(102) + Float(1) + Float(5) + Float(800) + QByteArray(1, '\0');
    expected += Store(gun);
    expected += Store(graph);
    ASSERT_EQ(bytes.size(), expected.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "at " << i;

    // The graph block ends with its version, two reserved floats and the value axis,
    // then the AES tail of a version and two reserved floats.
    const QByteArray tail = Int(0) + Float(0) + Float(0) + Float(graph.GetLow()) + Float(graph.GetHigh()) + Int(0) +
                            Float(0) + Float(0);
    EXPECT_TRUE(bytes.endsWith(tail));
    EXPECT_EQ(graph.GetLow(), 6.8f);  // 7..9 with a tenth of the span either side
    EXPECT_EQ(graph.GetHigh(), 9.2f);
}

TEST_F(SurveyFixture, AnAlignmentReadsBackWithoutItsPreviousSweep)
{
    CAESAlignment alignment(100, 109, 0.5f, 20);
    Fill(alignment, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    {
        std::lock_guard<std::recursive_mutex> lock(alignment.DataMutex());
        alignment.PrepareRun(nullptr);
        alignment.GetRawCurve(0)->Set(5, 0);
        alignment.CopyPreviousSweep();
    }
    ASSERT_NE(alignment.GetPreviousSweep(), nullptr);
    Fill(alignment, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    {
        std::lock_guard<std::recursive_mutex> lock(alignment.DataMutex());
        alignment.CopyPreviousSweep();
    }
    alignment.m_fMultiplierVoltage = 745.5f;
    alignment.m_gunProperties.m_strComment = QStringLiteral("gun");
    ASSERT_TRUE(alignment.ApplyProcessing(QStringLiteral("Smooth 5"), true));
    const QByteArray bytes = Store(alignment);

    CAESAlignment loaded;
    {
        CArchive ar(bytes);
        loaded.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(loaded.m_fLowerLimit, 100.0f);
    EXPECT_EQ(loaded.m_fUpperLimit, 109.0f);
    EXPECT_EQ(loaded.m_fEvPerStep, 0.5f);
    EXPECT_EQ(loaded.m_fTimePerStep, 20.0f);
    EXPECT_EQ(loaded.m_nPoints.load(), 19);
    EXPECT_EQ(loaded.m_fMultiplierVoltage.load(), 745.5f);
    EXPECT_EQ(loaded.m_gunProperties.m_strComment, QStringLiteral("gun"));
    EXPECT_TRUE(loaded.m_bComplete);
    EXPECT_TRUE(loaded.IsProcessed());
    EXPECT_TRUE(loaded.GetViewProcessed());
    EXPECT_EQ(loaded.GetHistory(), QStringLiteral("Smooth 5\n"));
    ASSERT_EQ(loaded.GetRawCurveCount(), 1);
    ASSERT_EQ(loaded.GetProcessedCurveCount(), 1);
    EXPECT_EQ(ValidValues(*loaded.GetRawCurve(0)), ValidValues(*alignment.GetRawCurve(0)));
    EXPECT_EQ(ValidValues(*loaded.GetCurve(0)), ValidValues(*alignment.GetCurve(0)));
    EXPECT_EQ(loaded.GetPreviousSweep(), nullptr);
    EXPECT_EQ(Store(loaded), bytes);

    // A block cut short is the archive's error.
    CAESAlignment broken;
    QByteArray shortBlock = bytes.left(bytes.size() - 5);
    CArchive shortArchive(shortBlock);
    EXPECT_THROW(broken.Serialize(shortArchive), platform::CArchiveException);
}
