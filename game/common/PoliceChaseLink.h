// What the siren sound needs of a police car's driver (PoliceCarAI implements it): whether it is
// chasing right now. Found on the car with getComponent; a car without one never sounds its siren.
#pragma once

namespace taxi {

class PoliceChaseLink {
public:
    virtual ~PoliceChaseLink() = default;
    virtual bool IsChasing() const = 0;
};

}  // namespace taxi
