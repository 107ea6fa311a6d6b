// The number rule of the typed boxes, on raw 8-bit text and through the box-text conversion.
#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "base/number_text.h"
#include "ui/number_text_qt.h"

namespace quor {
namespace {

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberText, GivesTheRuleValue) {
    EXPECT_EQ(parseNumberText(std::string_view(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberText,
    ::testing::Values(
        // Base from the final H, else decimal.
        NumberCase{"1AH", 26}, NumberCase{"1ah", 26}, NumberCase{"0CH", 12}, NumberCase{"12", 12},
        NumberCase{"10H", 16}, NumberCase{"10h", 16},
        // A hex letter switches to base 16 for the rest: 1, 12, then 12 x 16 + 10.
        NumberCase{"12A", 202}, NumberCase{"A12", 2578}, NumberCase{"abc", 2748},
        // Other characters are skipped, the final H included; a space ends the scan.
        NumberCase{"0x1F", 31}, NumberCase{"20 55H", 32}, NumberCase{"-5", 5},
        NumberCase{"1.5", 15}, NumberCase{" 12", 0}, NumberCase{"12h ", 12}, NumberCase{"G7", 7},
        // No digit and no hex letter commits 0; only empty text gives nothing.
        NumberCase{"zz", 0}, NumberCase{"H", 0}, NumberCase{"", std::nullopt},
        // Signed 32-bit accumulator that wraps.
        NumberCase{"2147483647", 2147483647}, NumberCase{"2147483648", INT32_MIN},
        NumberCase{"4294967295", -1}, NumberCase{"FFFFFFFFH", -1}, NumberCase{"100000000H", 0},
        NumberCase{"300", 300}));

TEST(ParseNumberText, SkipsEveryByteOfANonAsciiCharacter) {
    EXPECT_EQ(parseNumberText(std::string_view("1\xE9"
                                               "2")),
              12);
    EXPECT_EQ(parseNumberText(std::string_view("\xC4\xE3"
                                               "5")),
              5);  // a two-byte character
}

TEST(ParseNumberTextOfABox, ConvertsTheTextToEightBitsFirst) {
    EXPECT_EQ(parseNumberText(QStringLiteral("1AH")), 26);
    EXPECT_EQ(parseNumberText(QString::fromUtf8("1中2")), 12);
    EXPECT_EQ(parseNumberText(QString::fromUtf8("é7H")), 7);
    // A text of non-ASCII characters only is not empty: it commits 0.
    EXPECT_EQ(parseNumberText(QString::fromUtf8("值")), 0);
    EXPECT_EQ(parseNumberText(QString()), std::nullopt);
}

}  // namespace
}  // namespace quor
