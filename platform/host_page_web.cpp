// The hosting page of the browser build, reached through the page's global
// functions. Texts cross as UTF-8 through the module's memory; a function the
// page lacks, or one that throws, answers with the empty string.
#include <emscripten.h>

#include <string>

#include "platform/host_page.h"

// Installs the module's side of the bridge: Module.SoundMute(text) and
// Module.ContestFormClosed() for the page (web/host-bridge.js, which delivers
// them between frames), and the helper through which the game calls the page.
// clang-format off
EM_JS(void, kiboo_install_calls, (char* buffer, int size), {
    // Calls the page's function `name`. An error of the page is reported and
    // answered with `fallback`; the game's own aborts and exits pass on.
    Module.kibooCallPage = function(name, args, fallback) {
        var f = typeof window !== "undefined" ? window[name] : undefined;
        if (typeof f !== "function") return fallback;
        try {
            return f.apply(window, args);
        } catch (e) {
            if (e === "unwind" || e instanceof WebAssembly.RuntimeError ||
                (typeof ExitStatus === "function" && e instanceof ExitStatus))
                throw e;
            console.warn(e);
            return fallback;
        }
    };
    Module.SoundMute = function(value) {
        var bytes = new TextEncoder().encode(String(value));
        // Too long, or holding a NUL, it cannot be "true" or "false": nothing changes.
        if (bytes.length >= size || bytes.indexOf(0) >= 0) return;
        HEAPU8.set(bytes, buffer);
        HEAPU8[buffer + bytes.length] = 0;
        Module._SoundMute(buffer);
    };
    Module.ContestFormClosed = function() { Module._ContestFormClosed(); };
    if (typeof window !== "undefined" && typeof window.KibooBridgeReady === "function")
        window.KibooBridgeReady(Module);
});
// clang-format on

// Game -> page.
// clang-format off
EM_JS(void, kiboo_call_void, (int which, int arg), {
    var names = ["UnityAppReady", "ShowContestForm"];
    Module.kibooCallPage(names[which], which === 1 ? [arg] : [], undefined);
});
// clang-format on

// Game -> page and back: first the answer's length in bytes, then a copy into memory.
// clang-format off
EM_JS(int, kiboo_answer_length, (int which), {
    var names = ["GetToken", "GetTargetServer", "GetAppConfig"];
    var v = Module.kibooCallPage(names[which], [], "");
    var text = "";
    try { text = v === undefined || v === null ? "" : String(v); } catch (e) { console.warn(e); }
    Module.kibooAnswer = new TextEncoder().encode(text);
    return Module.kibooAnswer.length;
});
// clang-format on

// clang-format off
EM_JS(void, kiboo_answer_copy, (char* out, int size), {
    if (Module.kibooAnswer) HEAPU8.set(Module.kibooAnswer.subarray(0, size), out);
    Module.kibooAnswer = null;
});
// clang-format on

extern "C" {
EMSCRIPTEN_KEEPALIVE void SoundMute(const char* value) { Sys::Page::SoundMute(value ? value : ""); }
EMSCRIPTEN_KEEPALIVE void ContestFormClosed() { Sys::Page::ContestFormClosed(); }
}

namespace Sys {
namespace {

char soundMuteBuffer[64];

class WebPage final : public HostPage {
  public:
    WebPage() { kiboo_install_calls(soundMuteBuffer, sizeof soundMuteBuffer); }
    bool Embedded() const override { return true; }
    void AppReady() override { kiboo_call_void(0, 0); }
    void ShowContestForm(int score) override { kiboo_call_void(1, score); }
    std::string GetToken() override { return Answer(0); }
    std::string GetTargetServer() override { return Answer(1); }
    std::string GetAppConfig() override { return Answer(2); }

  private:
    static std::string Answer(int which) {
        int n = kiboo_answer_length(which);
        std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
        kiboo_answer_copy(text.data(), n);
        return text;
    }
};

}  // namespace

std::unique_ptr<HostPage> MakeBuiltInHostPage() { return std::make_unique<WebPage>(); }

}  // namespace Sys
