#pragma once

namespace drift {

// What the race ranking needs of a car, player or bot.
class IPlacableCar {
public:
    virtual ~IPlacableCar() = default;
    virtual void SetPlace(int place) = 0;
    virtual bool Finished() const = 0;
    virtual float TPosition() const = 0;
};

} // namespace drift
