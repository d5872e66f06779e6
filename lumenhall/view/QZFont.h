#pragma once

// Font sizes shared by the screens: fixed sizes and sizes scaled to the main
// screen's width (375 points being the reference phone).

class QZFont {
public:
    static double fontFour();        // 14
    static double fontSix();         // 16
    static double fontFourScale();   // 14 scaled to the screen width
    static double fontSixScale();    // 16 scaled to the screen width
    static double fontSizeCommon();  // 16
    static double slideFontSize();   // 14, the side panel
};
