// Keeps the view library a valid target while its folders are still empty.
namespace corvane::detail {
int uiLibraryAnchor = 0;
}  // namespace corvane::detail
