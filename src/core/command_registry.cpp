#include "core/command_registry.hpp"

#include <exception>
#include <memory>
#include <utility>

namespace tindra {

namespace {

const char* type_name(ArgType type) {
    switch (type) {
        case ArgType::String: return "a string";
        case ArgType::Boolean: return "a boolean";
        case ArgType::Number: return "a number";
        case ArgType::Integer: return "an integer";
        case ArgType::StringList: return "a list of strings";
        case ArgType::StringOrList: return "a string or a list of strings";
        case ArgType::Object: return "an object";
        case ArgType::Any: return "a value";
    }
    return "a value";
}

bool has_type(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::String: return value.is_string();
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Number: return value.is_number();
        case ArgType::Integer: return value.is_number_integer();
        case ArgType::StringList:
            if (!value.is_array()) return false;
            for (const auto& item : value)
                if (!item.is_string()) return false;
            return true;
        case ArgType::StringOrList: return value.is_string() || has_type(value, ArgType::StringList);
        case ArgType::Object: return value.is_object();
        case ArgType::Any: return true;
    }
    return false;
}

// Arguments that name files or folders. The system calls behind them stop at a NUL, so a name
// with one would be checked as one file (its extension, its folder) and used as another.
bool is_path_argument(std::string_view name) {
    return name == "path" || name == "paths" || name == "defaultPath";
}

bool contains_nul(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>().find('\0') != std::string::npos;
    if (value.is_array()) {
        for (const auto& item : value)
            if (contains_nul(item)) return true;
    }
    return false;
}

}  // namespace

std::string nul_in_path_text(std::string_view argument, std::string_view command) {
    return "Command " + std::string(command) + ": the argument " + std::string(argument) +
           " must not contain a NUL character.";
}

std::string refused_text(std::string_view command) {
    return "Command " + std::string(command) + " is not allowed.";
}

std::string missing_argument_text(std::string_view argument, std::string_view command) {
    return "Command " + std::string(command) + " is missing the argument " + std::string(argument) +
           ".";
}

std::string ill_typed_argument_text(std::string_view argument, std::string_view command,
                                    ArgType expected) {
    return "Command " + std::string(command) + ": the argument " + std::string(argument) +
           " must be " + type_name(expected) + ".";
}

CommandRegistry::CommandRegistry(std::set<std::string> permitted, Executor& executor)
    : permitted_(std::move(permitted)), executor_(executor) {}

void CommandRegistry::add(Command command) {
    auto name = command.name;
    commands_.insert_or_assign(std::move(name), std::move(command));
}

bool CommandRegistry::has(std::string_view name) const { return commands_.contains(name); }

void CommandRegistry::dispatch(std::string_view name, const Json& args, Reply reply) const {
    // The permission list is the only gate: a name outside it is refused even when a handler
    // exists, and a permitted name without a handler is refused the same way.
    auto found = commands_.find(name);
    if (!permitted_.contains(std::string(name)) || found == commands_.end()) {
        reply(fail(refused_text(name)));
        return;
    }
    const Command& command = found->second;
    static const Json empty = Json::object();
    const Json& named = args.is_object() ? args : empty;
    for (const ArgSpec& spec : command.args) {
        auto it = named.find(spec.name);
        if (it == named.end() || it->is_null()) {
            if (spec.required) {
                reply(fail(missing_argument_text(spec.name, command.name)));
                return;
            }
            continue;
        }
        if (!has_type(*it, spec.type)) {
            reply(fail(ill_typed_argument_text(spec.name, command.name, spec.type)));
            return;
        }
        if (is_path_argument(spec.name) && contains_nul(*it)) {
            reply(fail(nul_in_path_text(spec.name, command.name)));
            return;
        }
    }
    command.handler(named, std::move(reply));
}

namespace {

// A handler on a worker thread that throws would end the whole program; the page gets the
// exception's text as the command's error instead.
Result<Json> run_caught(const std::function<Result<Json>(const Json&)>& fn, const Json& args) {
    try {
        return fn(args);
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (...) {
        return fail("The command failed.");
    }
}

}  // namespace

Handler CommandRegistry::in_background(std::function<Result<Json>(const Json&)> fn) const {
    Executor* executor = &executor_;
    return [executor, fn = std::move(fn)](const Json& args, Reply reply) {
        executor->background([executor, fn, args, reply = std::move(reply)]() mutable {
            auto shared = std::make_shared<Result<Json>>(run_caught(fn, args));
            executor->main([shared, reply = std::move(reply)]() { reply(std::move(*shared)); });
        });
    };
}

Handler CommandRegistry::at_once(std::function<Result<Json>(const Json&)> fn) {
    return [fn = std::move(fn)](const Json& args, Reply reply) { reply(fn(args)); };
}

}  // namespace tindra
