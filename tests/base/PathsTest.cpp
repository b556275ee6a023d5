#include "base/Paths.h"

#include <gtest/gtest.h>

namespace {

// Names as the file system holds them: every one comes back byte for byte.
TEST(Paths, NamesThatAreNotUtf8KeepTheirBytes)
{
    const struct {
        QByteArray bytes;
        bool raw; // holds bytes that are not UTF-8
    } cases[] = {
        {"/d/plain.ods", false},
        {"/d/Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x98\x80.ods", false},
        {"/d/caf\xe9.ods", true},          // Latin-1
        {"/d/\xff\xfe.ods", true},         // never UTF-8
        {"/d/\xc3.ods", true},             // a sequence cut short
        {"/d/\xe2\x82.ods", true},         // likewise, longer
        {"/d/\xc0\xaf.ods", true},         // an overlong '/'
        {"/d/\xed\xa0\x80.ods", true},     // an encoded surrogate
        {"/d/\xf4\x90\x80\x80.ods", true}, // above U+10FFFF
        {"/d/\x80\xc3\xbc\x80", true},     // stray continuation bytes around a letter
        {"\xe9", true},
    };
    for (const auto& c : cases) {
        const QString path = base::decodePath(c.bytes);
        EXPECT_EQ(base::holdsRawBytes(path), c.raw) << c.bytes.toHex().toStdString();
        EXPECT_EQ(base::encodePath(path), c.bytes) << c.bytes.toHex().toStdString();
    }
    // What is UTF-8 reads as the letters it names.
    EXPECT_EQ(base::decodePath("/d/caf\xe9 \xc3\xbc"), QStringLiteral("/d/caf") + QChar(0xDCE9) + QStringLiteral(" ü"));
}

} // namespace
