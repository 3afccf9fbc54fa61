#pragma once
// The size of the picture the game draws into, in pixels. The window or offscreen back-end sets it;
// headless runs keep the size given on the command line (default 1920 x 1080).
namespace tf {

class Screen {
public:
    static int Width() { return _width; }
    static int Height() { return _height; }
    static float Aspect() { return _height > 0 ? static_cast<float>(_width) / static_cast<float>(_height) : 1.0f; }
    static void SetSize(int width, int height) {
        _width = width > 0 ? width : 1;
        _height = height > 0 ? height : 1;
    }

private:
    static inline int _width = 1920;
    static inline int _height = 1080;
};

}  // namespace tf
