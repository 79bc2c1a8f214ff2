// A content whose level packs are held back until the test lets them arrive:
// until then their files are neither listed nor read, as in the browser before
// a pack's download is in.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/core/content.h"

namespace Testing {

class HeldPacks : public Engine::FileSource, public Engine::PackSource {
  public:
    explicit HeldPacks(std::unique_ptr<Engine::FileSource> all) : all_(std::move(all)) {}

    void Release(const std::string& pack) { released_.insert(pack); }
    // The pack's next ask fails with this problem (once).
    void FailNext(const std::string& pack, std::string problem) {
        failing_[pack] = std::move(problem);
    }
    int asks(const std::string& pack) const {
        auto it = asks_.find(pack);
        return it == asks_.end() ? 0 : it->second;
    }

    std::vector<std::string> List(std::string_view dir) const override {
        std::vector<std::string> out;
        for (auto& path : all_->List(dir))
            if (Here(path)) out.push_back(path);
        return out;
    }
    std::string Describe() const override { return all_->Describe(); }

    Engine::PackStatus Ask(std::string_view pack) override {
        std::string name(pack);
        ++asks_[name];
        if (auto it = failing_.find(name); it != failing_.end()) {
            Engine::PackStatus failed{Engine::PackStatus::State::Failed, it->second};
            failing_.erase(it);
            return failed;
        }
        if (released_.count(name)) return {};
        return {Engine::PackStatus::State::Coming, {}};
    }

  protected:
    std::optional<std::string> ReadInside(std::string_view path, size_t,
                                          std::string& why) const override {
        if (!Here(path)) {
            why = "file not found";
            return std::nullopt;
        }
        return all_->Read(path, why);
    }

  private:
    bool Here(std::string_view path) const {
        std::string pack = Engine::Content::PackOf(path);
        return pack.empty() || released_.count(pack) > 0;
    }
    std::unique_ptr<Engine::FileSource> all_;
    std::set<std::string> released_;
    std::map<std::string, std::string> failing_;
    std::map<std::string, int> asks_;
};

}  // namespace Testing
