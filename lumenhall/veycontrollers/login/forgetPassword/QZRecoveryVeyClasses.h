#pragma once

// Registers the alternative recovery screens, cells and views by class name.
void registerRecoveryVeyClasses();
