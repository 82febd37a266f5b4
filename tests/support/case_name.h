#pragma once
// Readable names for the cases of a parameterised test, so that a failure
// says which case broke ("Texts/ReadInteger.Reads/Minus1_2") instead of
// printing the case as raw memory:
//
//   INSTANTIATE_TEST_SUITE_P(Texts, ReadInteger, ::testing::Values(...),
//                            kelt::testing::NamedBy([](const IntegerCase& c) { return c.text; }));
//
// The name is made of what names the case, a text or a number, with every run
// of characters a test name cannot hold turned into one "_", followed by the
// case's place in the list, so two cases that read alike stay apart.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelt::testing {

inline std::string CaseName(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (kept) {
            if (gap && !name.empty())
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "Empty" : name;
}

inline std::string CaseName(long long number)
{
    return number < 0 ? "Minus" + std::to_string(-number) : std::to_string(number);
}

template <class Namer>
auto NamedBy(Namer namer)
{
    return [namer](const auto& info) {
        const auto& what = namer(info.param);
        std::string name;
        if constexpr (std::is_convertible_v<decltype(what), std::string_view>)
            name = CaseName(std::string_view(what));
        else
            name = CaseName(static_cast<long long>(what));
        return name + "_" + std::to_string(info.index);
    };
}

} // namespace kelt::testing
