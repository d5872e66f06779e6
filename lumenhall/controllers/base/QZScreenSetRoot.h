#pragma once

// Marks the first screen of a screen set: a login screen or a home screen,
// live or alternative. A saved language returns to the nearest such screen
// below it on the navigation stack, which is the navigation's root unless a
// screen of the other set was pushed over it (the alternative home or login
// reached by class name over the live one), so the user stays on the screens
// they came from.
class QZScreenSetRoot {
public:
    virtual ~QZScreenSetRoot() = default;

protected:
    QZScreenSetRoot() = default;
    QZScreenSetRoot(const QZScreenSetRoot&) = default;
    QZScreenSetRoot& operator=(const QZScreenSetRoot&) = default;
};
