// Keeps the views' test support library a valid target until it holds helpers of its own.
namespace corvane::testing {
int uiSupportAnchor = 0;
}  // namespace corvane::testing
