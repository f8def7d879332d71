#pragma once

#include <QString>

// A number as a seller types it. A Chinese keyboard gives full-width digits and signs, a European habit
// gives "1,5": both are read, as the text says, and nothing is ever dropped from what was typed. The
// locale's own rules are of no use here: under the C locale (and zh_CN) "," is a group separator that Qt
// skips, so "1,5" would read as 15.
//
// Read: optional sign, digits, at most one decimal point ("." or ","), more digits; blanks around it. A comma
// followed by exactly three digits ("1,500") may be either one thousand five hundred or one and a half: that is
// refused rather than guessed. Exponents ("1e3"), blanks or group separators inside ("1 5", "1,000,000") and
// anything else are refused.
namespace TypedNumber {

struct Reading
{
    enum class State {
        Number, // a whole number as read: value holds it
        Incomplete, // may become one by typing on ("", "-")
        Refused, // never a number; message says why
    };
    State state = State::Refused;
    double value = 0;
    // The decimal places typed (after the decimal point).
    int decimals = 0;
    QString message;

    bool ok() const { return state == State::Number; }
};

Reading read(const QString& typed);

// Whole numbers only: "3", "3.00" and "3,0" are 3; "3.5" is refused with a message.
Reading readWhole(const QString& typed);

// The message for a text that is not a number: ""1 5"不是有效的数字".
QString refusedText(const QString& typed);

} // namespace TypedNumber
