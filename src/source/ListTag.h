#pragma once

// The two item lists of TB_URL (its column Tag) and of TB_Groups: other shops' items and the own shop's.
enum class ListTag : int { Source = 0, Target = 1 };
