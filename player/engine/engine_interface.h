#pragma once

#include <functional>
#include <memory>
#include <string>

#include "player/player_command.h"
#include "player/player_event.h"

// What the player component knows of its engine: the members it calls and how an engine is
// made. Nothing here needs GStreamer, so the component does not either: the program takes the
// engine from a module of its own, opened once the main window is drawn (app/), and the tests
// link it in.
namespace player {

class EngineInterface {
 public:
  using Listener = std::function<void(const PlayerEvent&)>;

  virtual ~EngineInterface() = default;

  virtual void open(const std::string& uri) = 0;
  virtual void load(const std::string& uri) = 0;
  virtual void handle(const PlayerCommand& command) = 0;
  virtual void prepare() = 0;

  virtual PlaybackState state() const = 0;
  virtual int volume() const = 0;
  virtual bool muted() const = 0;
  virtual const std::string& uri() const = 0;
};

// Makes the GStreamer engine (engine.h), which tells `listener` what happens. Linked in where
// the engine is: the engine module, and the tests that play.
std::unique_ptr<EngineInterface> make_engine(EngineInterface::Listener listener);
using EngineMaker = decltype(&make_engine);

// The names under which the engine module offers its EngineMaker, and says which build it
// belongs to (a const char* to a text), which the program compares with its own first.
inline constexpr const char* kEngineMakerSymbol = "sorvanti_engine_maker";
inline constexpr const char* kEngineBuildIdSymbol = "sorvanti_engine_build_id";

}  // namespace player
