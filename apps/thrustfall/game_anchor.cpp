// Keeps the game library non-empty until the game has sources of its own.
namespace tf { int game_anchor = 0; }
