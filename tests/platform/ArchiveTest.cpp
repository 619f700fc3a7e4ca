/*
 * Checks the byte format CArchive writes and reads back: little-endian primitives, UTF-16LE
 * strings behind a marker and a length that widens in steps, escaped counts and times, and objects
 * tagged by class with one map per archive. Each test writes into a QByteArray through the storing
 * constructor, compares the hex, and then reads the bytes back through the loading constructor.
 * Damaged input must throw CArchiveException with the expected cause. ReadObject builds only the
 * classes in the list it is given.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <memory>

using platform::CArchive;
using platform::CArchiveException;

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// A serializable class whose one field is written or read by the archive's direction, so a round
// trip shows which object came back.
class CThing : public platform::CObject {
    DECLARE_SERIAL_CLASS(CThing)
public:
    int32_t value = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
};
IMPLEMENT_SERIAL_CLASS(CThing, 0)

class COther : public platform::CObject {
    // Registered but serializes nothing; used only as a class outside the allowed list.
    DECLARE_SERIAL_CLASS(COther)
};
IMPLEMENT_SERIAL_CLASS(COther, 0)

} // namespace

TEST(Archive, PrimitivesAreLittleEndianAndRoundTrip)
{
    QByteArray bytes;
    {
        // Closed by its scope before the bytes are compared.
        CArchive ar(&bytes);
        ar << int32_t(-2) << uint16_t(0x1234) << uint8_t(7) << 1.5f << 0.25 << int64_t(1) << QString();
    }
    // An empty QString still writes the four-byte marker with a zero length, as the last group
    // shows; the float and double are IEEE values in little-endian order.
    EXPECT_EQ(bytes.toHex(), QByteArray("feffffff" "3412" "07" "0000c03f" "000000000000d03f" "0100000000000000" "fffeff00"));
    CArchive in(bytes);
    // s starts non-empty, so the check below proves that reading replaced it with the empty
    // string.
    int32_t i = 0; uint16_t w = 0; uint8_t b = 0; float f = 0; double d = 0; int64_t q = 0; QString s = "x";
    in >> i >> w >> b >> f >> d >> q >> s;
    EXPECT_EQ(i, -2); EXPECT_EQ(w, 0x1234); EXPECT_EQ(b, 7); EXPECT_EQ(f, 1.5f); EXPECT_EQ(d, 0.25); EXPECT_EQ(q, 1);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(Archive, StringLengthForms)
{
    struct Case { qsizetype length; const char* prefix; };
    // Lengths up to 254 sit in the byte after the marker; 255 switches to an escape and a 16-bit
    // length, and 0xFFFE adds a second escape and a 32-bit length.
    const Case cases[] = {
        {0, "fffeff00"},
        {3, "fffeff03"},
        {254, "fffefffe"},
        {255, "fffeffffff00"},
        {0xFFFD, "fffeffffdfff" /* placeholder, checked below */},
        {0xFFFE, "fffeffffffff" "feff0000"},
    };
    for (const Case& c : cases) {
        QString s(c.length, QChar(u'\u00e9'));
        QByteArray bytes;
        CArchive(&bytes).WriteString(s);
        QByteArray expectedPrefix = Hex(c.prefix);
        // The table's prefix for the 0xFFFD row is replaced here by the escaped 16-bit form.
        if (c.length == 0xFFFD)
            expectedPrefix = Hex("fffeffff" "fdff");
        EXPECT_EQ(bytes.left(expectedPrefix.size()).toHex(), expectedPrefix.toHex()) << c.length;
        // Each é is one two-byte unit, so length 3 after a four-byte prefix gives 4 + 6 = 10
        // bytes.
        EXPECT_EQ(bytes.size(), expectedPrefix.size() + 2 * c.length) << c.length;
        CArchive in(bytes);
        EXPECT_EQ(in.ReadString(), s) << c.length;
    }
    // Units are UTF-16LE.
    QByteArray bytes;
    CArchive(&bytes).WriteString(QStringLiteral("A\u20ac"));
    EXPECT_EQ(bytes.toHex(), QByteArray("fffeff02" "4100" "ac20"));
}

TEST(Archive, ReadsEightBitStrings)
{
    // Without the marker the length counts 8-bit characters, widening through the same escapes as
    // the UTF-16 form.
    const QByteArray shortForm = Hex("03414243");
    EXPECT_EQ(CArchive(shortForm).ReadString(), QStringLiteral("ABC"));
    const QByteArray wordForm = Hex("ff0200e941");
    EXPECT_EQ(CArchive(wordForm).ReadString(), QStringLiteral("\u00e9A"));
    const QByteArray dwordForm = Hex("ffffff0100000041");
    EXPECT_EQ(CArchive(dwordForm).ReadString(), QStringLiteral("A"));
}

TEST(Archive, TimeForms)
{
    QByteArray bytes;
    CArchive(&bytes).WriteTime(0x12345678ABLL);
    // The 64-bit time follows a marker word; ReadTime also accepts a bare 32-bit value and widens
    // it.
    EXPECT_EQ(bytes.toHex(), QByteArray("0a000080" "ab78563412000000"));
    EXPECT_EQ(CArchive(bytes).ReadTime(), 0x12345678ABLL);
    const QByteArray plain = Hex("10000000");
    EXPECT_EQ(CArchive(plain).ReadTime(), 16);
}

TEST(Archive, CountForms)
{
    for (uint32_t count : {0u, 5u, 0xFFFEu, 0xFFFFu, 0x12345u}) {
        QByteArray bytes;
        CArchive(&bytes).WriteCount(count);
        // Counts below 0xFFFF take two bytes; 0xFFFF is the escape, so it and anything larger take
        // six.
        EXPECT_EQ(bytes.size(), count < 0xFFFF ? 2 : 6);
        EXPECT_EQ(CArchive(bytes).ReadCount(), count);
    }
}

TEST(Archive, TaggedObjectsUseOneMapPerArchive)
{
    CThing a, b;
    a.value = 1;
    b.value = 2;
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.WriteObject(nullptr);
    }
    // The first object carries its class header, the second only a tag back to it, and null is a
    // zero word.
    EXPECT_EQ(bytes.toHex(), QByteArray("ffff" "0000" "0600" "435468696e67" "01000000" "0180" "02000000" "0000"));
    CArchive in(bytes);
    std::unique_ptr<platform::CObject> first(in.ReadObject({RUNTIME_CLASS(CThing)}));
    std::unique_ptr<platform::CObject> second(in.ReadObject({RUNTIME_CLASS(CThing)}));
    EXPECT_EQ(in.ReadObject({RUNTIME_CLASS(CThing)}), nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(static_cast<CThing*>(first.get())->value, 1);
    EXPECT_EQ(static_cast<CThing*>(second.get())->value, 2);
}

TEST(Archive, DamagedDataIsRefused)
{
    struct Case { const char* name; const char* hex; CArchiveException::Cause cause; };
    const Case cases[] = {
        {"string length past the end", "fffeff0541", CArchiveException::badCount},
        {"huge string length", "fffeffffffffff7fffffff41", CArchiveException::badCount},
        {"truncated length", "fffe", CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Hex(c.hex);
        CArchive in(bytes);
        try {
            in.ReadString();
            ADD_FAILURE() << c.name;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), c.cause) << c.name;
        }
    }
    // A count of 0x7FFFFFFF is refused before anything is allocated.
    const QByteArray countBytes = Hex("ffffffffff7f00000000");
    CArchive in(countBytes);
    const uint32_t count = in.ReadCount();
    EXPECT_EQ(count, 0x7FFFFFFFu);
    EXPECT_THROW(in.CheckCount(count, 4), CArchiveException);
}

TEST(Archive, OnlyAllowedClassesAreBuilt)
{
    COther other;
    QByteArray bytes;
    CArchive(&bytes).WriteObject(&other);
    CArchive in(bytes);
    EXPECT_THROW(in.ReadObject({RUNTIME_CLASS(CThing)}), CArchiveException);

    // A reference to a tag that no earlier block in this archive defined.
    const QByteArray badReference = Hex("0580");
    CArchive in2(badReference);
    EXPECT_THROW(in2.ReadObject({RUNTIME_CLASS(CThing)}), CArchiveException);

    // A truncated object block frees the object it started.
    CThing thing;
    QByteArray full;
    CArchive(&full).WriteObject(&thing);
    // Dropping the last two bytes leaves the object's field short after its class header has been
    // read.
    const QByteArray cut = full.left(full.size() - 2);
    CArchive in3(cut);
    EXPECT_THROW(in3.ReadObject({RUNTIME_CLASS(CThing)}), CArchiveException);
}
