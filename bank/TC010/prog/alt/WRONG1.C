#include <stdio.h>
#define MAX 20

void NONO(void);

void fun(int *a, int m, int *b, int n, int *c)
{
    int i = 0, j = 0, k = 0;
    while (i < m && j < n)
    {
        if (a[i] <= b[j])
            c[k++] = a[i++];
        else
            c[k++] = b[j++];
    }
    while (i < m)
        c[k++] = a[i++];
}

int main(void)
{
    int a[5] = {2, 9, 15, 27, 40}, b[4] = {5, 9, 21, 33};
    int c[9] = {0}, i;
    fun(a, 5, b, 4, c);
    printf("Merged:");
    for (i = 0; i < 9; i++)
        printf(" %d", c[i]);
    printf("\n");
    NONO();
    return 0;
}

/* 本函数从IN.DAT中读入各组数据，调用fun合并后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    int a[MAX], b[MAX], c[2 * MAX], m, n, g, i;
    in = fopen("IN.DAT", "r");
    if (in == NULL)
    {
        printf("Cannot open IN.DAT\n");
        return;
    }
    out = fopen("OUT.DAT", "w");
    if (out == NULL)
    {
        printf("Cannot create OUT.DAT\n");
        fclose(in);
        return;
    }
    for (g = 1; g <= 4; g++)
    {
        if (fscanf(in, "%d", &m) != 1 || m < 0 || m > MAX)
            break;
        for (i = 0; i < m; i++)
            fscanf(in, "%d", &a[i]);
        if (fscanf(in, "%d", &n) != 1 || n < 0 || n > MAX)
            break;
        for (i = 0; i < n; i++)
            fscanf(in, "%d", &b[i]);
        for (i = 0; i < m + n; i++)
            c[i] = 0;
        fun(a, m, b, n, c);
        fprintf(out, "%d:", g);
        for (i = 0; i < m + n; i++)
            fprintf(out, "%d,", c[i]);
        fprintf(out, "\n");
    }
    fclose(in);
    fclose(out);
}
