#pragma once

#include "Canvas.h"

namespace artgen {

// Timer, spotlight, spinner, tick, the table's buttons, the popup panels and the start screen's buttons.
class WidgetArt {
public:
    static void timerCircle(Canvas& c);
    // The wedge that, turned about the centre, fills about ten degrees of the circle.
    static void timerSlice(Canvas& c);
    static void spotlight(Canvas& c);
    static void activityIndicator(Canvas& c);
    static void tickMark(Canvas& c);

    static void okButton(Canvas& c, bool pressed);
    static void homeButton(Canvas& c, bool pressed);
    static void explainButton(Canvas& c, bool pressed);
    static void chatButton(Canvas& c);

    static void popupBackground(Canvas& c);
    static void closeButton(Canvas& c, bool pressed);
    static void smallButton(Canvas& c);
    static void smallButtonRed(Canvas& c);
    static void chatBubble(Canvas& c);
    static void textField(Canvas& c);

    static void largeButton(Canvas& c);
    static void rateUsButton(Canvas& c);

    static constexpr double kSliceDegrees = 10.5;
};

}  // namespace artgen
