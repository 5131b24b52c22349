#pragma once

namespace ui {

// Between the steps of a long operation: lets the windows repaint and the
// waiting events run, but no click or key of the user.
void processaEventosPendentes();

// The hour-glass cursor for the life of the object.
class CursorAmpulheta {
public:
    CursorAmpulheta();
    ~CursorAmpulheta();
    CursorAmpulheta(const CursorAmpulheta&) = delete;
    CursorAmpulheta& operator=(const CursorAmpulheta&) = delete;
};

}  // namespace ui
