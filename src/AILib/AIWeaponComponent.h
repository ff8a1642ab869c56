// The component of an AI object that serves one weapon mount of a
// building or carrier: the mount's weapon hands it its AI weapon record
// once it has made one.
#pragma once

class AIWeapon;

class AIWeaponComponent {
public:
    // Not owned: the weapon keeps and deletes the record.
    virtual void SetWeapon(AIWeapon* weapon) = 0;

protected:
    ~AIWeaponComponent() = default;
};
