#pragma once

// Registers the alternative recovery and phone binding screens, cells and
// views by class name.
void registerRecoveryVeyClasses();
