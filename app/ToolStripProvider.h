// What a document window asks of the tool strip: the strip's module registers its
// provider at start-up; without one, document windows have no strip.
#pragma once

#include <functional>

namespace kit {
class Class;
class Window;
}  // namespace kit

namespace pellum {

class TiledScrollView;

class ToolStripProvider {
public:
    virtual ~ToolStripProvider() = default;

    // The registered provider; null when none is registered.
    static ToolStripProvider* shared() { return slot(); }
    // Registers the provider (not owned); null removes it.
    static void setShared(ToolStripProvider* provider) { slot() = provider; }

    // The class chosen on the strip; null for the selection tool.
    using GraphicHandler = std::function<void(const kit::Class*)>;
    // Puts a new strip at the top of the window's content, above the scroll view; the
    // window grows by the strip's height. The strip lives as long as the window.
    virtual void addToolsInWindowScrollView(kit::Window* window, TiledScrollView* scrollView,
                                            GraphicHandler handler) = 0;
    // Selects the selection tool on the window's strip, without choosing it again.
    virtual void selectPointerInWindow(kit::Window* window) = 0;

private:
    static ToolStripProvider*& slot() {
        static ToolStripProvider* provider = nullptr;
        return provider;
    }
};

}  // namespace pellum
