// Under a German locale, where the decimal separator is a comma, the program's own numbers keep
// the point while Qt's widgets use the comma. Its own test program, since the locale is taken
// from the environment when Qt starts.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"
#include "tests/support/german_locale.h"

namespace {

TEST(QtHostLocale, TheProgramsNumbersKeepThePointWhileQtUsesTheComma) {
  std::string error;
  ASSERT_TRUE(UseGermanLocaleEnvironment(".", &error)) << error;
  std::unique_ptr<Host> host = OpenOffscreenHost();
  ASSERT_NE(host, nullptr);

  // Qt took the person's locale for itself and for the C library's characters...
  EXPECT_EQ(QtDecimalPoint(), ",");
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "de_DE.UTF-8");
  // ...but not for the program's "%f" and "%.3f".
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", 1.0);
  EXPECT_EQ(std::string(text), "1.000");
  float value = 0.0f;
  ASSERT_EQ(std::sscanf("7.5", "%f", &value), 1);
  EXPECT_EQ(value, 7.5f);
  host.reset();
}

}  // namespace
