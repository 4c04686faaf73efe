/*
 * Checks how FormatNumber turns a number and a pattern into text. The first test runs a table of
 * patterns that covers grouping, rounding, zero padding and the literal text around the digits.
 * The second repeats two patterns under several locales, which it installs as QLocale's
 * process-wide default. ScopedNumberLocale puts the former default back after each case, so the
 * change does not reach later tests.
 */
#include "app/shell/NumberFormat.h"

#include <gtest/gtest.h>
#include <QLocale>

namespace velto {
namespace {

TEST(FormatNumber, WritesPatternsWithDutchSeparators) {
  const struct {
    double value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {1000, "#,##0KB", "1.000KB"},
      {0, "#,##0KB", "0KB"},
      {1234567, "#,##0", "1.234.567"},
      {-1234, "#,##0KB", "-1.234KB"},
      {650.390625, "#,##0.00MB", "650,39MB"},
      {1, "#,##0.00MB", "1,00MB"},
      {0.995, "0.00", "1,00"},  // rounds up into the integer part
      {2.5, "0", "3"},          // half-way rounds away from zero
      {4574, "(#000000)", "(004574)"},
      {1234567, "(#000000)", "(1234567)"},
      {5, "00", "05"},
      {123, "00", "123"},
      {0, "#", ""},
      {3145728, "#,###,##0 Bytes", "3.145.728 Bytes"},
      {7, "Bytes", "Bytes"},  // no digit placeholder: the pattern alone
  };
  // Value and pattern go into the failure text, because the loop does not stop at a failed case.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
  }
}

// The program's number locale for one test.
class ScopedNumberLocale {
public:
  // The default is replaced only after kept_ has been built, so kept_ still holds the locale that
  // was in force before.
  explicit ScopedNumberLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedNumberLocale() { QLocale::setDefault(kept_); }

private:
  QLocale kept_;
};

TEST(FormatNumber, TakesTheSeparatorsOfTheUsersLocale) {
  const struct {
    QLocale locale;
    const char* grouped;  // 1234567.891 as "#,##0.00"
    const char* percent;  // 0.5 as "0.0"
  } cases[] = {
      {QLocale(QLocale::Dutch, QLocale::Netherlands), "1.234.567,89", "0,5"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1,234,567.89", "0.5"},
      {QLocale(QLocale::German, QLocale::Switzerland), "1\u2019234\u2019567.89", "0.5"},
      {QLocale(QLocale::French, QLocale::France), "1\u202f234\u202f567,89", "0,5"},
      {QLocale::c(), "1,234,567.89", "0.5"},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop: its destructor restores the default before the next case
    // installs its own.
    ScopedNumberLocale scoped(c.locale);
    EXPECT_EQ(FormatNumber(1234567.891, "#,##0.00"), c.grouped) << c.locale.name().toStdString();
    EXPECT_EQ(FormatNumber(0.5, "0.0"), c.percent) << c.locale.name().toStdString();
  }
}

}  // namespace
}  // namespace velto
