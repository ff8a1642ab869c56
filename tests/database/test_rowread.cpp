// Reading one column of a fetched row, over hand-made column descriptors:
// no client library and no server.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "database/Exceptions.h"
#include "database/RowBuffer.h"

using namespace tidedb;

namespace {

// One column with its own data and null indicator.
struct Column {
    XSQLVAR Var{};
    std::vector<char> Data;
    ISC_SHORT Indicator = 0;

    Column(short type, short scale, const void* bytes, std::size_t size, short length = -1)
    {
        Var.sqltype = static_cast<ISC_SHORT>(type | 1);
        Var.sqlscale = scale;
        Var.sqllen = length >= 0 ? length : static_cast<ISC_SHORT>(size);
        Data.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
        Var.sqldata = Data.data();
        Var.sqlind = &Indicator;
    }
    template <class V> static Column Of(short type, V value, short scale = 0)
    {
        return Column(type, scale, &value, sizeof value);
    }
    static Column Varying(const std::string& text, short length)
    {
        std::vector<char> bytes(2 + static_cast<std::size_t>(length));
        ISC_USHORT size = static_cast<ISC_USHORT>(text.size());
        std::memcpy(bytes.data(), &size, 2);
        std::memcpy(bytes.data() + 2, text.data(),
                    std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
        return Column(SQL_VARYING, 0, bytes.data(), bytes.size(), length);
    }
    Column& Null()
    {
        Indicator = -1;
        return *this;
    }
};

template <class V> std::string ErrorOf(const Column& column)
{
    V value{};
    try {
        ReadColumn(column.Var, value);
    } catch (const Exception& error) {
        return error.ErrorMessage();
    }
    return "";
}

} // namespace

TEST(RowReadTest, IntegersFromEveryIntegerTypeAndScale)
{
    struct Case {
        Column Source;
        int32_t Expected;
    };
    Case cases[] = {
        {Column::Of<int16_t>(SQL_SHORT, -7), -7},
        {Column::Of<int32_t>(SQL_LONG, std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min()},
        {Column::Of<int64_t>(SQL_INT64, 2147483647), 2147483647},
        // NUMERIC(9,2): 12.34, 12.35 and -12.35 round to the nearest, halves away from zero
        {Column::Of<int32_t>(SQL_LONG, 1234, -2), 12},
        {Column::Of<int32_t>(SQL_LONG, 1250, -2), 13},
        {Column::Of<int32_t>(SQL_LONG, -1250, -2), -13},
        {Column::Of<int64_t>(SQL_INT64, 999999999999, -3), 1000000000},
        // more decimals than a 64-bit value holds
        {Column::Of<int64_t>(SQL_INT64, std::numeric_limits<int64_t>::max(), -19), 1},
        {Column::Of<int64_t>(SQL_INT64, std::numeric_limits<int64_t>::max(), -20), 0},
    };
    for (Case& c : cases) {
        int32_t value = 99;
        EXPECT_FALSE(ReadColumn(c.Source.Var, value));
        EXPECT_EQ(value, c.Expected) << "raw type " << c.Source.Var.sqltype << " scale " << c.Source.Var.sqlscale;
    }
}

TEST(RowReadTest, ConversionsThatDoNotFitRaise)
{
    EXPECT_EQ(ErrorOf<int32_t>(Column::Of<int64_t>(SQL_INT64, 2147483648LL)), "Out of range numeric conversion !");
    EXPECT_EQ(ErrorOf<int32_t>(Column::Of<int64_t>(SQL_INT64, -2147483649LL)), "Out of range numeric conversion !");
    EXPECT_EQ(ErrorOf<int32_t>(Column::Of<int64_t>(SQL_INT64, 21474836475LL, -1)),
              "Out of range numeric conversion !");
    EXPECT_EQ(ErrorOf<int32_t>(Column::Of<double>(SQL_DOUBLE, 1.0)), "Incompatible types.");
    EXPECT_EQ(ErrorOf<int32_t>(Column::Varying("12", 10)), "Incompatible types.");
    EXPECT_EQ(ErrorOf<bool>(Column::Of<double>(SQL_DOUBLE, 1.0)), "Incompatible types.");
    EXPECT_EQ(ErrorOf<double>(Column::Varying("1.5", 10)), "Incompatible types.");
    EXPECT_EQ(ErrorOf<std::string>(Column::Of<int32_t>(SQL_LONG, 1)), "Incompatible types.");
    ISC_QUAD blob{};
    EXPECT_EQ(ErrorOf<std::string>(Column::Of<ISC_QUAD>(SQL_BLOB, blob)), "Incompatible types.");
    // A length word beyond the column's room is a broken row, not text.
    Column broken = Column::Varying("abcdef", 4);
    EXPECT_NE(ErrorOf<std::string>(broken), "");
}

TEST(RowReadTest, BooleansDoublesAndTexts)
{
    bool flag = false;
    EXPECT_FALSE(ReadColumn(Column::Of<int8_t>(SQL_BOOLEAN, 1).Var, flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ReadColumn(Column::Of<int16_t>(SQL_SHORT, 256).Var, flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ReadColumn(Column::Of<int32_t>(SQL_LONG, 0).Var, flag));
    EXPECT_FALSE(flag);

    double number = 0;
    EXPECT_FALSE(ReadColumn(Column::Of<double>(SQL_DOUBLE, 0.1).Var, number));
    EXPECT_EQ(number, 0.1);
    EXPECT_FALSE(ReadColumn(Column::Of<float>(SQL_FLOAT, 2.5f).Var, number));
    EXPECT_EQ(number, 2.5);
    EXPECT_FALSE(ReadColumn(Column::Of<int32_t>(SQL_LONG, -1250, -2).Var, number));
    EXPECT_DOUBLE_EQ(number, -12.5);

    std::string text;
    EXPECT_FALSE(ReadColumn(Column::Varying("palm", 1024).Var, text));
    EXPECT_EQ(text, "palm");
    EXPECT_FALSE(ReadColumn(Column::Varying("", 8).Var, text));
    EXPECT_EQ(text, "");
    Column fixed(SQL_TEXT, 0, "ab  ", 4);
    EXPECT_FALSE(ReadColumn(fixed.Var, text));
    EXPECT_EQ(text, "ab  ");
}

TEST(RowReadTest, NullLeavesTheDestinationAsItWas)
{
    int32_t number = 41;
    bool flag = true;
    double real = 2.5;
    std::string text = "kept";
    EXPECT_TRUE(ReadColumn(Column::Of<int32_t>(SQL_LONG, 7).Null().Var, number));
    EXPECT_TRUE(ReadColumn(Column::Of<int16_t>(SQL_SHORT, 0).Null().Var, flag));
    EXPECT_TRUE(ReadColumn(Column::Of<double>(SQL_DOUBLE, 9.0).Null().Var, real));
    EXPECT_TRUE(ReadColumn(Column::Varying("x", 4).Null().Var, text));
    // A NULL answers before the type is looked at.
    EXPECT_TRUE(ReadColumn(Column::Varying("x", 4).Null().Var, number));
    EXPECT_EQ(number, 41);
    EXPECT_TRUE(flag);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(text, "kept");
}

TEST(RowReadTest, RowBufferChecksRowAndColumnNumber)
{
    RowBuffer row;
    XSQLDA* area = row.Reserve(2);
    area->sqld = 2;
    area->sqlvar[0].sqltype = SQL_LONG | 1;
    area->sqlvar[0].sqllen = 4;
    area->sqlvar[1].sqltype = SQL_VARYING | 1;
    area->sqlvar[1].sqllen = 10;
    row.Bind();
    ASSERT_EQ(row.Columns(), 2);
    // Every column got room of its own and an indicator.
    EXPECT_NE(area->sqlvar[0].sqldata, nullptr);
    EXPECT_GE(area->sqlvar[1].sqldata - area->sqlvar[0].sqldata, 4);
    EXPECT_NE(area->sqlvar[1].sqlind, nullptr);

    auto error = [&](int column) {
        int32_t value = 0;
        try {
            row.Get(column, value);
        } catch (const LogicException& e) {
            return e.ErrorMessage();
        }
        return std::string();
    };
    row.OpenResult();
    EXPECT_EQ(error(1), "The row is not initialized.");
    row.SetRow(true);
    int32_t stored = 5;
    std::memcpy(area->sqlvar[0].sqldata, &stored, 4);
    EXPECT_EQ(error(1), "");
    EXPECT_EQ(error(0), "Variable index out of range.");
    EXPECT_EQ(error(3), "Variable index out of range.");
    EXPECT_EQ(error(2), "Incompatible types.");
}
