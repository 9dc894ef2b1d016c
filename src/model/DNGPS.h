// DNGPS: where a photo was taken, as the photo's own data states it: a hemisphere letter and the
// degrees for the longitude and for the latitude. The photo slideshow sorts its photos by it.
// A plain value object; safe to hand between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class DNGPS : public platform::Object {
public:
    // A hemisphere letter ('E' or 'W', 'N' or 'S'; 0 when unknown) and the degrees east or west,
    // north or south.
    struct Coordinate {
        std::int8_t name = 0;
        float degree = 0;
        friend bool operator==(const Coordinate&, const Coordinate&) = default;
    };

    DNGPS() = default;
    // Each letter is the first byte of its text (0 for an empty text).
    DNGPS(const std::string& longitudeLetter, float longitudeDegree, const std::string& latitudeLetter,
          float latitudeDegree);
    static std::shared_ptr<DNGPS> gpsInfoWithlongtitude_degree1_latitude_degree2(
        const std::string& longitudeLetter, float longitudeDegree, const std::string& latitudeLetter,
        float latitudeDegree);

    // -1, 0 or 1: by longitude letter, longitude degrees, latitude letter, latitude degrees, in
    // turn; degrees closer than 0.0001 count as equal. Any position comes after none (null).
    int compare(const DNGPS* other) const;

    Coordinate longitude() const { return longitude_; }
    void setLongitude(Coordinate value) { longitude_ = value; }
    Coordinate latitude() const { return latitude_; }
    void setLatitude(Coordinate value) { latitude_ = value; }

private:
    Coordinate longitude_;
    Coordinate latitude_;
};
