/*
 * Keeps a position as two pairs of letter and degree, and gives positions an order. compare goes
 * through longitude letter, longitude degree, latitude letter and latitude degree; the first
 * difference decides.
 */
#include "model/DNGPS.h"

#include <cmath>

namespace {

std::int8_t letterOf(const std::string& text) {
    // Only the first character counts; empty text becomes 0, which sorts before any ASCII letter.
    return text.empty() ? std::int8_t{0} : static_cast<std::int8_t>(text[0]);
}

int compareLetters(std::int8_t a, std::int8_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareDegrees(float a, float b) {
    // Absorbs float rounding: 2.00005 and 2.0 count as equal, so the comparison moves on to the
    // latitude.
    if (std::fabs(static_cast<double>(a) - b) < 0.0001) return 0;
    return a < b ? -1 : 1;
}

}  // namespace

DNGPS::DNGPS(const std::string& longitudeLetter, float longitudeDegree, const std::string& latitudeLetter,
             float latitudeDegree)
    : longitude_{letterOf(longitudeLetter), longitudeDegree},
      latitude_{letterOf(latitudeLetter), latitudeDegree} {}

std::shared_ptr<DNGPS> DNGPS::gpsInfoWithlongtitude_degree1_latitude_degree2(
    const std::string& longitudeLetter, float longitudeDegree, const std::string& latitudeLetter,
    float latitudeDegree) {
    return std::make_shared<DNGPS>(longitudeLetter, longitudeDegree, latitudeLetter, latitudeDegree);
}

int DNGPS::compare(const DNGPS* other) const {
    // Any position ranks after a null one.
    if (other == nullptr) return 1;
    if (int order = compareLetters(longitude_.name, other->longitude_.name)) return order;
    if (int order = compareDegrees(longitude_.degree, other->longitude_.degree)) return order;
    if (int order = compareLetters(latitude_.name, other->latitude_.name)) return order;
    return compareDegrees(latitude_.degree, other->latitude_.degree);
}
