#pragma once

#include <QIcon>
#include <QList>

namespace ListIcons {
// The images of the item rows by is_fenxiao: 0 an own item, 1 a distribution item.
QList<QIcon> fenxiao();
} // namespace ListIcons
