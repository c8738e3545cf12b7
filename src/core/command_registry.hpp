#pragma once
// Every operation the page can ask of the host goes through one registry: it refuses names outside
// the permission list, checks the named arguments, and only then runs the handler.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "executor.hpp"
#include "json.hpp"
#include "result.hpp"

namespace tindra {

enum class ArgType { String, Boolean, Number, Integer, StringList, StringOrList, Object, Any };

struct ArgSpec {
    std::string name;
    ArgType type;
    bool required = true;
};

// Called exactly once per request, on the main thread.
using Reply = std::function<void(Result<Json>)>;
using Handler = std::function<void(const Json& args, Reply reply)>;

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    Handler handler;
};

class CommandRegistry {
public:
    CommandRegistry(std::set<std::string> permitted, Executor& executor);

    void add(Command command);
    bool has(std::string_view name) const;

    // Answers through reply: refused, ill-formed, unknown, or the handler's own answer.
    void dispatch(std::string_view name, const Json& args, Reply reply) const;

    Executor& executor() const { return executor_; }

    // Wraps a blocking function so that it runs in the background and answers on the main thread.
    Handler in_background(std::function<Result<Json>(const Json&)> fn) const;
    // Wraps a quick function that runs on the main thread and answers at once.
    static Handler at_once(std::function<Result<Json>(const Json&)> fn);

private:
    std::set<std::string> permitted_;
    Executor& executor_;
    std::map<std::string, Command, std::less<>> commands_;
};

// The error texts of a refused or ill-formed request.
std::string refused_text(std::string_view command);
std::string missing_argument_text(std::string_view argument, std::string_view command);
std::string nul_in_path_text(std::string_view argument, std::string_view command);
std::string ill_typed_argument_text(std::string_view argument, std::string_view command,
                                    ArgType expected);

}  // namespace tindra
