#pragma once

#include <QString>

namespace ostrel {

// The letters of a person's avatar: the first grapheme of each of the first
// two words of the trimmed name, upper-cased; a blank or absent name takes
// the address instead (one letter).
QString initialsFor(const QString& name, const QString& address);

// Which of the six avatar gradients a seed (an address) gets; stable across
// runs and machines.
int avatarGradientIndex(const QString& seed);

} // namespace ostrel
