#pragma once

namespace engine {
class Component;
class GameObject;
}

namespace drift {

class BezierSpline;

// What the camera rig and the tyre effects read from the component that drives a car. A driving
// component (the player's Car, a bot's CarBot) joins by deriving from ICarDriveSource; the
// followers find it on their target with GetComponent, so they never name the car classes.
struct CarDriveState {
    float currentSpeed = 0;          // km/h
    float currentT = 0;              // the car's parameter on the road centre line
    float splineDtCurrentFrame = 0;  // parameter advance of the last frame
    const BezierSpline* roadSplineCenter = nullptr;
    const BezierSpline* roadSplineDrift = nullptr;
    bool isGettingInput = false;     // the player is pressing the steering area
    bool raceControllerExists = false;
};

// A car's state on the live race's road (no road when no race runs); the car fills in the input.
CarDriveState DriveStateOnRoad(float currentSpeed, float currentT, float splineDtCurrentFrame);

class ICarDriveSource {
public:
    virtual ~ICarDriveSource() = default;
    virtual CarDriveState GetDriveState() const = 0;
};

// The first enabled driving component on `car` (the Car before the CarBot, as the templates list
// them), or none; `component`, when given, is told which component it is.
const ICarDriveSource* FindActiveDriveSource(const engine::GameObject* car,
                                             const engine::Component** component = nullptr);

// The player's car for followers that target it by themselves: the active object tagged
// "Player", else the race controller's car.
engine::GameObject* FindPlayerCarObject();
// The car the race controller spawned for the player, if a race runs.
engine::GameObject* RaceCarInstance();

} // namespace drift
