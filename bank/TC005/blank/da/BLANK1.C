#include <stdio.h>
#include <stdlib.h>
#define N 8

typedef struct node
{
    int data;
    struct node *next;
} NODE;

/* 用数组a中的n个数按原顺序建立一个不带头结点的单向链表，返回第一个结点的地址 */
NODE *create(int a[], int n)
{
    NODE *h, *p, *q;
    int i;
    h = NULL;
    q = NULL;
    for (i = 0; i < n; i++)
    {
        p = (NODE *)malloc(sizeof(NODE));
        if (p == NULL)
            exit(1);
        p->data = a[i];
        p->next = NULL;
        if (h == NULL)
            h = p;
        else
/**********found**********/
            q->next = p;
        q = p;
    }
    return h;
}

/* 求链表中各结点数据之和 */
int sum(NODE *h)
{
    int s;
    NODE *p;
    s = 0;
    p = h;
/**********found**********/
    while (p != NULL)
    {
        s += p->data;
/**********found**********/
        p = p->next;
    }
    return s;
}

void show(NODE *h)
{
    while (h != NULL)
    {
        printf("%d->", h->data);
        h = h->next;
    }
    printf("NULL\n");
}

void release(NODE *h)
{
    NODE *t;
    while (h != NULL)
    {
        t = h->next;
        free(h);
        h = t;
    }
}

int main(void)
{
    int a[N] = {12, 5, 31, 8, 27, 16, 4, 19};
    NODE *head;
    head = create(a, N);
    show(head);
    printf("sum=%d\n", sum(head));
    release(head);
    return 0;
}
