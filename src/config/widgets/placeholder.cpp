// placeholder
namespace zk {}
