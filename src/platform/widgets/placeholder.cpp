// Widgets backends of the platform layer.
namespace zk {}
