/*
 * Keeps one runtime for the process in a function-local static, which opening fills and later
 * lookups share.
 */
#include "python/src/Runtime.h"

#include "curvelib/ModuleFolder.h"
#include "curvelib/ToolError.h"

namespace envelope_python {

Runtime::Runtime(const std::string& moduleFolder) {
    envhost::ScanFolder(modules, moduleFolder);
    defaultName = modules.CreateEnvelope()->GetChannelName();
}

namespace {
RuntimePtr& SharedRuntime() {
    static RuntimePtr runtime;
    return runtime;
}
}  // namespace

RuntimePtr OpenRuntime(const std::string& moduleFolder) {
    RuntimePtr& runtime = SharedRuntime();
    // Assigned only once construction succeeds: if the constructor throws, the pointer stays empty
    // and the next call tries again. After that the folder argument is ignored.
    if (!runtime) runtime = std::make_shared<Runtime>(moduleFolder);
    return runtime;
}

RuntimePtr CurrentRuntime() {
    const RuntimePtr& runtime = SharedRuntime();
    if (!runtime) throw envhost::Failure("the envelope module is not loaded");
    return runtime;
}

}  // namespace envelope_python
