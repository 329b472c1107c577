/* A qemu TCG plugin that counts the guest instructions a program executes and
 * prints "insns: N" on standard error when the program exits.
 * Built with the host's C compiler and loaded by qemu-aarch64:
 *   qemu-aarch64 -L /usr/aarch64-linux-gnu -plugin ./libinsncount.so PROGRAM ...
 *
 * Debian ships qemu without qemu-plugin.h, so the few entry points used here
 * are declared below as version 1 of the plugin interface defines them (the
 * version qemu 7.2 loads). qemu resolves them in its own executable when it
 * opens this library, so nothing is linked against. The count is written to
 * standard error directly: qemu_plugin_outs would print it only under
 * "-d plugin".
 *
 * Each translated block adds its instruction count to one counter as it
 * starts: an inline add, a few host instructions rather than a call per
 * block. Guest threads would race on that counter, so a program that starts
 * a second thread gets no count, only a message saying why. */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#define QEMU_PLUGIN_EXPORT __attribute__((visibility("default")))

typedef uint64_t qemu_plugin_id_t;

typedef struct qemu_info_t {
    const char* target_name;
    struct {
        int min;
        int cur;
    } version;
    bool system_emulation;
    union {
        struct {
            int smp_vcpus;
            int max_vcpus;
        } system;
    };
} qemu_info_t;

struct qemu_plugin_tb;

enum qemu_plugin_op {
    QEMU_PLUGIN_INLINE_ADD_U64,
};

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_vcpu_simple_cb_t)(qemu_plugin_id_t id, unsigned int vcpu_index);
typedef void (*qemu_plugin_udata_cb_t)(qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
void qemu_plugin_register_vcpu_tb_exec_inline(struct qemu_plugin_tb* tb, enum qemu_plugin_op op,
                                              void* ptr, uint64_t imm);
void qemu_plugin_register_vcpu_init_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_simple_cb_t cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb,
                                    void* userdata);

QEMU_PLUGIN_EXPORT int qemu_plugin_version = 1;

static uint64_t insns;
static unsigned int vcpus;  // in user mode, one per guest thread ever started

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
    (void)id;
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &insns,
                                             qemu_plugin_tb_n_insns(tb));
}

static void on_vcpu_init(qemu_plugin_id_t id, unsigned int vcpu_index) {
    (void)id;
    (void)vcpu_index;
    __atomic_add_fetch(&vcpus, 1, __ATOMIC_RELAXED);
}

static void on_exit(qemu_plugin_id_t id, void* userdata) {
    (void)id;
    (void)userdata;
    const unsigned int threads = __atomic_load_n(&vcpus, __ATOMIC_RELAXED);
    if (threads > 1) {
        fprintf(stderr, "insncount: %u guest threads ran, so no exact count\n", threads);
    } else {
        fprintf(stderr, "insns: %" PRIu64 "\n", insns);
    }
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                                           char** argv) {
    (void)argv;
    if (info->version.min > qemu_plugin_version) {
        fprintf(stderr, "insncount: qemu wants plugin interface %d or newer, this is %d\n",
                info->version.min, qemu_plugin_version);
        return -1;
    }
    if (argc != 0) {
        fprintf(stderr, "insncount: takes no arguments\n");
        return -1;
    }
    qemu_plugin_register_vcpu_init_cb(id, on_vcpu_init);
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit, NULL);
    return 0;
}
